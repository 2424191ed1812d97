#pragma once

#include <QDBusConnection>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include "core/platform/TrayIcon.h"

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

// The tray icon over QSystemTrayIcon, which speaks StatusNotifierItem to the desktop's panel
// (or the older X11 tray protocol). When the panel restarts, its StatusNotifierWatcher comes
// back empty: the icon is then made anew so that it registers again. The menu, a widget that
// brings in the widget style, is built only once a tray shows it or it pops up.
class SystemTrayIcon final : public TrayIcon {
    Q_OBJECT

public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    explicit SystemTrayIcon(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    void initialize(const QString& iconPath) override;
    void setIcon(const QString& iconPath) override;
    void setMenu(const QList<MenuItem>& items) override;
    void popUpMenu() override;
    bool isShown() const override { return m_shown; }

private:
    void createIcon();
    void updateShown();
    QMenu* menu();
    void fillMenu();

    QDBusConnection m_bus;
    QString m_iconPath;
    QList<MenuItem> m_items;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_shown = false;
};
