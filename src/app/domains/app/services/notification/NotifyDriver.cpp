/*
 * Shows desktop notifications through LocalNotifier and answers clicks on them. init() connects
 * the signals before it starts the notifier. notify() files each click action under the id that
 * show() returned, and onNotifyReceive() takes it out again, so a click uses it up.
 */
#include "domains/app/services/notification/NotifyDriver.h"

#include "core/crash/CrashGuard.h"
#include "core/platform/LocalNotifier.h"
#include "core/platform/WindowControl.h"

NotifyDriver::NotifyDriver(LocalNotifier* notifier, WindowControl* window, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_window(window) {}

QCoro::Task<> NotifyDriver::init() {
    if (!m_notifier)
        co_return;
    connect(m_notifier, &LocalNotifier::activated, this, &NotifyDriver::onNotifyReceive);
    connect(m_notifier, &LocalNotifier::closed, this, [this](quint32 id) { m_shown.remove(id); });
    auto initialization = m_notifier->initialize();
    co_await initialization;
}

QCoro::Task<> NotifyDriver::notify(NotifyElement element, std::optional<QString> sound) {
    if (!m_notifier)
        co_return;
    // The driver may be destroyed while show() is awaited, so m_shown is touched only if `self`
    // still holds.
    QPointer<NotifyDriver> self(this);
    auto shown = m_notifier->show({element.title, element.text, std::move(sound)});
    const std::optional<quint32> id = co_await shown;
    if (!self || !id)
        co_return;
    m_shown.insert(*id, std::move(element.clickAction));
}

void NotifyDriver::onNotifyReceive(quint32 id) {
    const auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    // Moved out and erased before it runs, so the action may change m_shown freely.
    const auto action = std::move(it.value());
    m_shown.erase(it);
    if (m_window) {
        m_window->show();
        m_window->focus();
    }
    if (action)
        CrashGuard::run("NotifyDriver.onNotifyReceive", action);
}
