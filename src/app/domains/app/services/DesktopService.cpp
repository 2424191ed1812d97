/*
 * Turns events from the application's bus into tray, badge, title and notification changes. The
 * constructor resolves the plug-ins, creates the notification service, subscribes the handlers,
 * clears the temporary folder and sets the title. Sign-in fills m_user, which together with the
 * app data decides the tray menu, and sign-out resets it along with the counters. Chat events pass
 * through filters to chatNotify(), while count events drive the badge and the reminder timer.
 * Plug-ins are held in QPointers and tested before use, so a missing one just switches off its own
 * feature.
 */
#include "domains/app/services/DesktopService.h"

#include <QDir>
#include <QLoggingCategory>

#include "core/async/Detach.h"
#include "core/controllers/LanguageController.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/platform/FileSystemPaths.h"
#include "core/platform/LauncherBadge.h"
#include "core/platform/LocalNotifier.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/TrayIcon.h"
#include "core/platform/WindowControl.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/time/TimeSource.h"
#include "core/util/helpers/StringHelper.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/services/AppService.h"
#include "domains/app/services/notification/NotificationService.h"
#include "domains/auth/events/UserAuthEvent.h"
#include "domains/auth/events/UserLogoutEvent.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "domains/chat/events/ShowChatEvent.h"
#include "main/MyApp.h"

namespace {

Q_LOGGING_CATEGORY(lcDesktop, "parlora.desktop", QtInfoMsg)

const QString kTempFolder = QStringLiteral("/parlora_temp");

template <class Plugin>
Plugin* plugin(PluginRegistry* plugins) {
    return plugins ? plugins->get<Plugin>() : nullptr;
}

// Whether two last messages are the same message (a read mark or a typing
// change of the chat keeps the message and may change its status).
bool sameMessage(const fire::LastMessage& a, const fire::LastMessage& b) {
    // The text is compared too, so an invitation whose text changes counts as a new message and
    // notifies again.
    return a.key() == b.key() && a.sender() == b.sender() && a.sentAt() == b.sentAt() &&
           a.type() == b.type() && a.text() == b.text() && a.target() == b.target();
}

// A type without a case gives an empty text. chatNotify() does not test for that, so the
// notification still goes out with the sender's name as its title.
QString notificationText(const fire::LastMessage& message) {
    switch (message.type()) {
        case MessageType::text:
            return message.text().value_or(QString());
        case MessageType::invitation:
            return LocaleKeys::chatInvitation();
        case MessageType::file:
            return LocaleKeys::file();
        case MessageType::image:
            return LocaleKeys::image();
        case MessageType::audio:
            return LocaleKeys::audio();
        default:
            return {};
    }
}

}  // namespace

DesktopService::DesktopService(TimeSource& time, PluginRegistry* plugins, KeyValueStore* keyValues,
                               QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_window(plugin<WindowControl>(plugins))
    , m_tray(plugin<TrayIcon>(plugins))
    , m_badge(plugin<LauncherBadge>(plugins))
    , m_paths(plugin<FileSystemPaths>(plugins))
    , m_app(AppController::to())
    , m_language(Registry::instance().find<LanguageController>())
    , m_events(AppController::to()->eventBus()) {
    // Must come before initDesktopEvents(), which uses m_notifications without a null test.
    m_notifications = new NotificationService(Registry::instance().find<AppService>(), keyValues,
                                              plugin<LocalNotifier>(plugins), m_window, this);
    initDesktopEvents();

    m_events.on<ChatUserUpdatedEvent>(
        [this](const ChatUserUpdatedEvent& event) { onOwnUserUpdated(event.user); });
    m_events.on<UserLogoutEvent>([this](const UserLogoutEvent&) { onUserLogout(); });
    // A user without a key is passed on as an empty string.
    m_events.on<UserAuthEvent>(
        [this](const UserAuthEvent& event) { onUserAuth(event.user.key().value_or(QString())); });
    m_events.on<ChatCreatedEvent>([this](const ChatCreatedEvent& e) { onChatCreated(e); });
    m_events.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent& e) { onChatUpdated(e); });
    m_events.on<ChatCountsUpdatedEvent>(
        [this](const ChatCountsUpdatedEvent& e) { onCountsUpdated(e); });

    // Drops what an earlier run left behind. The folder is not remade here, since getTempDir()
    // makes it when it is first asked for.
    _clearTempDir();
    setTitleByLanguage();
}

DesktopService::~DesktopService() = default;

DesktopService* DesktopService::to() {
    return Registry::instance().find<DesktopService>();
}

// The result is a Qt resource path: "on" gives ":/assets/images/app-mini-on.png".
QString DesktopService::getTrayImage(const QString& status) {
    if (status.isEmpty())
        return QStringLiteral(":/assets/images/app-mini.png");
    return QStringLiteral(":/assets/images/app-mini-") + status + QStringLiteral(".png");
}

void DesktopService::initDesktopEvents() {
    // Done before the tray test, so notifications also work on a desktop without a tray.
    m_notifications->init();
    if (!m_tray)
        return;
    // Connected before initialize(), so a change of visibility announced during the set-up of the
    // icon is not missed.
    connect(m_tray, &TrayIcon::shownChanged, this, [](bool shown) {
        // Without an icon on screen the window offers its own way out.
        if (auto* app = Registry::instance().find<MyApp>())
            app->setTrayAvailable(shown);
    });
    connect(m_tray, &TrayIcon::clicked, m_tray, &TrayIcon::popUpMenu);
    connect(m_tray, &TrayIcon::rightClicked, this, [this] {
        if (m_window) {
            m_window->show();
            m_window->focus();
        }
    });
    m_tray->initialize(getTrayImage());
    setTrayMenu();
}

// Builds the whole menu anew on each call, so it has to be called after m_user has changed. The
// status and sign-out rows need both the app data with a user key and m_user; otherwise the plain
// icon and the quit row remain.
void DesktopService::setTrayMenu() {
    if (!m_tray)
        return;
    using Item = TrayIcon::MenuItem;
    QList<Item> menu;
    const AppData* data = m_app ? m_app->appData() : nullptr;
    if (data && m_user && data->user().key()) {
        const bool online = m_user->online();
        const QString ownKey = *data->user().key();
        // The key is copied and the store is looked up at the click, so the action holds no
        // pointer that could outlive its object. The click only writes the status; the menu
        // follows when the changed record comes back through onOwnUserUpdated().
        const auto setStatus = [ownKey](bool status) {
            if (auto* store = Registry::instance().find<DbService>(DbService::kRegistryTag))
                detach(store->updateUserStatus(ownKey, status), "DbService.updateUserStatus");
        };
        m_tray->setIcon(getTrayImage(online ? QStringLiteral("on") : QStringLiteral("off")));
        // The two flags of each status row are opposites. While online, this row gets true and
        // false and the offline row gets false and true, so only the other status can be chosen.
        menu << Item{Item::Kind::CheckBox, LocaleKeys::online(), online, !online,
                     [setStatus] {
                         setStatus(true);
                     }}
             << Item{Item::Kind::CheckBox, LocaleKeys::offline(), !online, online,
                     [setStatus] {
                         setStatus(false);
                     }}
             << Item{Item::Kind::Separator, {}, false, true, {}}
             << Item{Item::Kind::Action, LocaleKeys::logout(), false, true, [this] {
                         if (m_app)
                             m_app->logout();
                     }};
    } else {
        m_tray->setIcon(getTrayImage());
    }
    menu << Item{Item::Kind::Action, LocaleKeys::quit(), false, true, [this] {
                     _closeApp();
                 }};
    m_tray->setMenu(menu);
}

// Prefers the application's own quit. In the fallback the close prevention is lifted first, so
// that it does not hold back the close() that follows.
void DesktopService::_closeApp() {
    if (auto* app = Registry::instance().find<MyApp>()) {
        app->quit();
    } else if (m_window) {
        m_window->setPreventClose(false);
        m_window->close();
    }
}

// Any language code other than "ru" and "en" leaves the title as it is.
void DesktopService::setTitleByLanguage() {
    if (!m_window || !m_language)
        return;
    const QString code = m_language->languageCode();
    if (code == QStringLiteral("ru"))
        m_window->setTitle(kTitleRu);
    else if (code == QStringLiteral("en"))
        m_window->setTitle(kTitleEn);
}

// The key can be written even when the result is nullptr, because the store is looked up last.
// Callers therefore test the returned pointer, not the key.
DbService* DesktopService::signedInStore(QString* ownKey) const {
    const AppData* data = m_app ? m_app->appData() : nullptr;
    if (!data || !data->user().key())
        return nullptr;
    if (ownKey)
        *ownKey = *data->user().key();
    return Registry::instance().find<DbService>(DbService::kRegistryTag);
}

// m_user is set before the signal and the menu, as both show its new value. Without a store or a
// record it stays empty and the tray gets the signed-out menu.
void DesktopService::onUserAuth(const QString& ownKey) {
    auto* store = Registry::instance().find<DbService>(DbService::kRegistryTag);
    m_user = store ? store->getUser(ownKey) : std::nullopt;
    emit userChanged();
    setTrayMenu();
}

void DesktopService::onUserLogout() {
    // Reset first: setTrayMenu() then picks the signed-out menu even if the app data still holds
    // the user.
    m_user.reset();
    emit userChanged();
    setTrayMenu();
    stopReminder();
    m_unreadMessages = 0;
    // Forgetting the count makes the next sign-in write the badge again, even when the number is
    // the same as before, say 3 and 3.
    m_badgeCount.reset();
    if (m_badge)
        m_badge->removeBadge();
}

// Lets through only a real change of the operator's own record, so updates of other users and
// identical records do not rebuild the menu.
void DesktopService::onOwnUserUpdated(const fire::User& user) {
    if (!m_user || m_user->key() != user.key() || *m_user == user)
        return;
    m_user = user;
    emit userChanged();
    setTrayMenu();
}

void DesktopService::onChatCreated(const ChatCreatedEvent& event) {
    QString ownKey;
    auto* store = signedInStore(&ownKey);
    const auto& message = event.chat.lastMessage();
    if (!store || !message)
        return;
    const auto sender = store->getUser(message->sender());
    // Only a visitor's message in a chat this operator takes part in is announced. An unknown
    // sender is treated like a non-visitor.
    if (sender && sender->role() == UserRole::visitor && store->checkUserInChat(event.chat, ownKey))
        chatNotify(event.chat);
}

void DesktopService::onChatUpdated(const ChatUpdatedEvent& event) {
    if (event.fromHistory)
        return;
    QString ownKey;
    auto* store = signedInStore(&ownKey);
    const auto& chat = event.chat;
    const auto& message = chat.lastMessage();
    if (!store || !event.previousChat || !message)
        return;
    const auto& previous = *event.previousChat;
    // An invitation to this operator is settled here and returns, so it cannot notify a second
    // time through the unread rule below. Invitations to others go on to that rule.
    if (message->type() == MessageType::invitation && message->target() == ownKey) {
        // Once per invitation: not again for every typing or read mark of the same
        // chat.
        const auto& before = previous.lastMessage();
        if (!before || !sameMessage(*before, *message))
            chatNotify(chat);
        return;
    }
    if (chat.unreadCount() == previous.unreadCount() || !chat.operators())
        return;
    // Only a rise counts: 2 to 3 unread notifies an operator listed in the chat.
    if (chat.operators()->contains(ownKey) && chat.unreadCount() - previous.unreadCount() > 0)
        chatNotify(chat);
}

// Fetches the store itself, because it is public and can be called without the checks of the event
// handlers. Without a message or a known sender nothing is shown.
void DesktopService::chatNotify(const fire::FireChat& chat) {
    auto* store = signedInStore();
    const auto& message = chat.lastMessage();
    if (!store || !message)
        return;
    const auto sender = store->getUser(message->sender());
    if (!sender)
        return;
    NotifyElement element(notificationText(*message), store->getUserName(message->sender()),
                          chat.widgetId());
    // The click may come long after this call, even after the service is gone. Hence the guarded
    // pointer and a copy of the key instead of the chat reference.
    element.clickAction = [self = QPointer<DesktopService>(this),
                           key = chat.key().value_or(QString())] {
        if (self)
            self->openChat(key);
    };
    m_notifications->notify(std::move(element));
}

void DesktopService::openChat(const QString& key) {
    if (m_app)
        m_app->eventBus().fire(ShowChatEvent{key, false});
}

void DesktopService::onCountsUpdated(const ChatCountsUpdatedEvent& event) {
    if (!signedInStore())
        return;
    m_unreadMessages = event.counts.unreadMessages();
    // The badge is removed only if a count was recorded since the last reset, so repeated zero
    // counts do not call the plug-in again.
    if (m_unreadMessages < 1) {
        stopReminder();
        if (m_badgeCount && m_badge)
            m_badge->removeBadge();
        m_badgeCount.reset();
        return;
    }
    // An empty m_badgeCount differs from every number, so the first count is written; a second 5
    // after a 5 is not.
    if (m_badgeCount != m_unreadMessages && m_badge)
        m_badge->updateBadgeCount(static_cast<int>(m_unreadMessages));
    m_badgeCount = m_unreadMessages;
    // Started when unread messages appear, not restarted by later counts: a busy
    // account still gets its reminder.
    if (!m_unreadTimer) {
        // With counts arriving at 0 s and 20 s the first reminder still comes at 30 s; a restart
        // would push it to 50 s.
        m_unreadTimer = m_time.createTimer(this);
        connect(m_unreadTimer.get(), &AbstractTimer::timeout, this, &DesktopService::remind);
        m_unreadTimer->start(kReminderPeriodMs);
    }
}

void DesktopService::remind() {
    if (!signedInStore() || m_unreadMessages < 1)
        return;
    const int n = static_cast<int>(m_unreadMessages);
    const QString text =
        LocaleKeys::youHave() + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') +
        plural(n,
               {LocaleKeys::newMessage0(), LocaleKeys::newMessage1(), LocaleKeys::newMessage2()});
    // Carries no widget, so the notification service reuses the last remembered sound, and no
    // click action.
    m_notifications->notify(NotifyElement(text, LocaleKeys::pleaseNotice()));
}

// Destroys the timer instead of pausing it, because a null m_unreadTimer is what marks the
// reminder as not running.
void DesktopService::stopReminder() {
    m_unreadTimer.reset();
}

QString DesktopService::getTempDir() const {
    if (!m_paths)
        return {};
    const QString path = m_paths->temporaryDirectory() + kTempFolder;
    QDir dir(path);
    // mkdir() makes just the last level, so the parent must exist. On failure the path is still
    // returned, after the warning.
    if (!dir.exists() && !QDir().mkdir(path))
        qCWarning(lcDesktop).noquote() << "The temporary folder cannot be made:" << path;
    return path;
}

// Removes the folder itself with its contents. Calling it later than at start would delete files
// already placed under getTempDir().
void DesktopService::_clearTempDir() {
    if (!m_paths)
        return;
    QDir dir(m_paths->temporaryDirectory() + kTempFolder);
    if (dir.exists() && !dir.removeRecursively())
        qCWarning(lcDesktop).noquote() << "The temporary folder was not emptied:" << dir.path();
}
