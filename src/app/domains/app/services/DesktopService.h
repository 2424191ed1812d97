#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/event_storage/EventStorage.h"

class AbstractTimer;
class AppController;
class DbService;
class FileSystemPaths;
class LanguageController;
class LauncherBadge;
class NotificationService;
class TimeSource;
class TrayIcon;
class WindowControl;
struct ChatCountsUpdatedEvent;
struct ChatCreatedEvent;
struct ChatUpdatedEvent;
class PluginRegistry;
class KeyValueStore;
namespace fire {
class FireChat;
}

// Ties the application to the desktop: the tray icon with its menu (own online
// status, sign-out, quit), the window title, the launcher badge with the number
// of unread visitor messages, desktop notifications of new chats, new visitor
// messages and invitations (a click opens the chat), a reminder every 30 s
// while unread messages remain, and the application's temporary folder. It
// learns everything from the event bus and the live store under "db".
//
// Nothing here notifies, counts or reminds while nobody is signed in.
class PARLORA_APP_EXPORT DesktopService : public QObject, public RegistryHooks {
    Q_OBJECT

public:
    static constexpr int kReminderPeriodMs = 30'000;
    static inline const QString kTitleRu = QStringLiteral("Parlora Онлайн чат");
    static inline const QString kTitleEn = QStringLiteral("Parlora Online Chat");

    // Subscribes on the bus of the registered AppController, which must exist.
    // The plug-ins come from `plugins` (may be null: then there is no tray, badge
    // or notification).
    DesktopService(TimeSource& time, PluginRegistry* plugins, KeyValueStore* keyValues,
                   QObject* parent = nullptr);
    ~DesktopService() override;

    static DesktopService* to();

    // "assets/images/app-mini.png" without a status, else
    // "app-mini-<status>.png".
    static QString getTrayImage(const QString& status = {});

    // The application's temporary folder, made when missing; empty when the
    // platform offers no private temporary directory.
    QString getTempDir() const;

    // The operator's own realtime record while signed in.
    const std::optional<fire::User>& user() const { return m_user; }

    void setTrayMenu();
    void chatNotify(const fire::FireChat& chat);
    void openChat(const QString& key);

    NotificationService* notificationService() const { return m_notifications; }
    bool isReminderRunning() const { return m_unreadTimer != nullptr; }

signals:
    void userChanged();

private:
    void initDesktopEvents();
    void onUserAuth(const QString& ownKey);
    void onUserLogout();
    void onOwnUserUpdated(const fire::User& user);
    void onChatCreated(const ChatCreatedEvent& event);
    void onChatUpdated(const ChatUpdatedEvent& event);
    void onCountsUpdated(const ChatCountsUpdatedEvent& event);
    void stopReminder();
    void remind();
    void _clearTempDir();
    void _closeApp();
    void setTitleByLanguage();
    // The signed-in operator's key and the live store, or nullptr while either is
    // missing.
    DbService* signedInStore(QString* ownKey = nullptr) const;

    TimeSource& m_time;
    QPointer<WindowControl> m_window;
    QPointer<TrayIcon> m_tray;
    QPointer<LauncherBadge> m_badge;
    QPointer<FileSystemPaths> m_paths;
    QPointer<AppController> m_app;
    QPointer<LanguageController> m_language;
    EventStorage m_events;
    NotificationService* m_notifications = nullptr;
    std::unique_ptr<AbstractTimer> m_unreadTimer;
    qint64 m_unreadMessages = 0;
    std::optional<qint64> m_badgeCount;
    std::optional<fire::User> m_user;
};
