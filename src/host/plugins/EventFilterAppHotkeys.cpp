#include "plugins/EventFilterAppHotkeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Whether the keyboard focus of the window that receives a key lies inside a popup (a menu, a
// dialog) of that window.
bool focusInPopup(QObject* window) {
    const auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    for (const QQuickItem* item = quickWindow ? quickWindow->activeFocusItem() : nullptr; item;
         item = item->parentItem())
        if (item->inherits("QQuickPopupItem"))
            return true;
    return false;
}

}  // namespace

EventFilterAppHotkeys::EventFilterAppHotkeys(QObject* parent) : AppHotkeys(parent) {}

EventFilterAppHotkeys::~EventFilterAppHotkeys() {
    if (m_filtering && qApp)
        qApp->removeEventFilter(this);
}

void EventFilterAppHotkeys::registerHotkey(const QUuid& id, int key, std::function<void()> action) {
    m_order.removeAll(id);
    m_order << id;
    m_entries.insert(id, Entry{key, std::move(action)});
    updateFilter();
}

void EventFilterAppHotkeys::unregisterHotkey(const QUuid& id) {
    m_order.removeAll(id);
    m_entries.remove(id);
    updateFilter();
}

void EventFilterAppHotkeys::updateFilter() {
    const bool wanted = !m_entries.isEmpty() && qApp;
    if (wanted == m_filtering)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool EventFilterAppHotkeys::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window first and then each item on its way: acting on the window's
    // copy acts once per press.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || focusInPopup(watched))
        return false;
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        const auto entry = m_entries.constFind(*it);
        if (entry != m_entries.cend() && entry->key == key->key()) {
            // The action may unregister hotkeys (Escape closes the panel): run a copy.
            const std::function<void()> action = entry->action;
            action();
            return true;
        }
    }
    return false;
}
