#include "plugins/SystemTrayIcon.h"

#include <QCursor>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

Q_LOGGING_CATEGORY(lcTray, "parlora.host.tray", QtInfoMsg)

}  // namespace

SystemTrayIcon::SystemTrayIcon(QDBusConnection bus, QObject* parent)
    : TrayIcon(parent), m_bus(std::move(bus)) {}

SystemTrayIcon::~SystemTrayIcon() {
    // The icon refers to the menu: it goes first.
    m_icon.reset();
}

void SystemTrayIcon::initialize(const QString& iconPath) {
    m_iconPath = iconPath;
    if (!m_watcher) {
        m_watcher = new QDBusServiceWatcher(
            kWatcherService, m_bus,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
            this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            qCInfo(lcTray) << "The panel came back: tray icon made anew";
            createIcon();
        });
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            qCInfo(lcTray) << "The panel went away";
            updateShown();
        });
    }
    createIcon();
}

void SystemTrayIcon::createIcon() {
    m_icon.reset();
    // Only a windowing platform can have a tray (and QSystemTrayIcon complains on others).
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("xcb") && !platform.startsWith(QStringLiteral("wayland"))) {
        updateShown();
        return;
    }
    // Owned by the pointer; the parent only makes it one of this object's children.
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(m_iconPath), this);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->setContextMenu(menu());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A tray that came after the icon (the X11 protocol's, which has no watcher)
                // found no menu to show on its first right-click: it gets one, shown now.
                if (!m_icon->contextMenu()) {
                    m_icon->setContextMenu(menu());
                    if (reason == QSystemTrayIcon::Context)
                        menu()->popup(QCursor::pos());
                }
                if (reason == QSystemTrayIcon::Trigger)
                    emit clicked();
                else if (reason == QSystemTrayIcon::Context)
                    emit rightClicked();
            });
    m_icon->show();
    updateShown();
}

void SystemTrayIcon::updateShown() {
    const bool shown = m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    if (shown == m_shown)
        return;
    m_shown = shown;
    qCInfo(lcTray) << (shown ? "Tray icon shown" : "No tray on this desktop");
    emit shownChanged(shown);
}

void SystemTrayIcon::setIcon(const QString& iconPath) {
    m_iconPath = iconPath;
    if (m_icon)
        m_icon->setIcon(QIcon(iconPath));
}

QMenu* SystemTrayIcon::menu() {
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        fillMenu();
    }
    return m_menu.get();
}

void SystemTrayIcon::setMenu(const QList<MenuItem>& items) {
    m_items = items;
    if (m_menu)
        fillMenu();
}

void SystemTrayIcon::fillMenu() {
    // The same menu object is refilled: the panel follows its layout changes.
    m_menu->clear();
    for (const auto& item : std::as_const(m_items)) {
        if (item.kind == MenuItem::Kind::Separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(item.label);
        action->setCheckable(item.kind == MenuItem::Kind::CheckBox);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
        if (item.onClick)
            connect(action, &QAction::triggered, this, [onClick = item.onClick] { onClick(); });
    }
}

void SystemTrayIcon::popUpMenu() {
    menu()->popup(QCursor::pos());
}
