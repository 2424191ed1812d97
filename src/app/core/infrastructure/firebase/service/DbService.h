#pragma once

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/Counts.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/infrastructure/firebase/models/Visitor.h"
#include "core/infrastructure/firebase/service/OtherPendingChats.h"
#include "core/infrastructure/firebase/service/UnreadCounts.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Json.h"

class AbstractTimer;
class LifeCycleController;
class AppSession;
class EventBus;
class TimeSource;

// The in-memory live store of everything realtime the signed-in operator works with (users,
// chats, the users serving each chat widget, quick replies, visitors), the classification of
// the chats into "my", "other" and "lost" with their counters, and the interface of the
// realtime backend. The backends subclass it: they call the store operations as data arrives
// and carry out the backend operations, which here do nothing and complete at once.
//
// Registered under the tag "db" from sign-in to sign-out; history screens make private
// LocalDbService instances. Every store operation runs to completion without waiting and fires
// its events on the application bus, which delivers them after the operation has returned.
class PARLORA_APP_EXPORT DbService : public QObject, public RegistryHooks {
    Q_OBJECT

public:
    using UserKeyMap = OrderedMap<QString, bool>;
    using VisitorKeyMap = OrderedMap<QString, QString>;
    using MessageCallback = std::function<void(const fire::Message&)>;
    using MessageKeyCallback = std::function<void(const QString&)>;

    // The tag the signed-in session's store is registered under.
    static inline const QString kRegistryTag = QStringLiteral("db");

    static inline const QString kMy = QStringLiteral("my");
    static inline const QString kOther = QStringLiteral("other");
    static inline const QString kLost = QStringLiteral("lost");
    // A colleague's chat counts as "other" once it has waited this long...
    static constexpr qint64 kOtherPendingMs = 30'000;
    // ...tested at this period while any chat waits.
    static constexpr int kOtherPendingTickMs = 5'000;

    // Reads the application's lifecycle from the registered LifeCycleController, if any.
    DbService(AppSession& session, TimeSource& time, QObject* parent = nullptr);
    ~DbService() override;

    // The maps, read directly by the chat list rows, the visitor list, the sidebar and the chat
    // controller; only the store operations change them.
    const OrderedMap<QString, fire::User>& users() const { return m_users; }
    const OrderedMap<QString, fire::FireChat>& chats() const { return m_chats; }
    const OrderedMap<qint64, UserKeyMap>& userKeys() const { return m_userKeys; }
    const OrderedMap<qint64, fire::FireFastMessage>& fastMessages() const { return m_fastMessages; }
    const OrderedMap<QString, VisitorKeyMap>& visitorKeys() const { return m_visitorKeys; }
    const OrderedMap<QString, fire::Visitor>& visitors() const { return m_visitors; }
    const fire::Counts& counts() const { return m_counts; }
    // The chat keys of "my", "other" or "lost"; an empty set for any other type.
    const QSet<QString>& chatTypes(const QString& type) const;
    const UnreadCounts& unreadCounts() const { return m_unreadCounts; }
    const OtherPendingChats& otherPendingSince() const { return m_otherPendingSince; }
    bool isOtherPendingTimerActive() const;

    // Queries.
    std::optional<fire::User> getUser(const QString& userKey) const;
    std::optional<fire::FireChat> getChat(const QString& chatKey) const;
    QList<fire::FireChat> getChatsByType(const QString& type) const;
    bool checkChatInType(const fire::FireChat& chat, const QString& type) const;
    // The keys of the stored chats of a visitor: the only chats whose tab a change of that
    // user can change.
    QSet<QString> chatKeysOfVisitor(const QString& visitorKey) const;
    bool checkUserInChat(const fire::FireChat& chat, const QString& userKey) const;
    bool checkUserKeyInChat(qint64 widgetId, const QString& userKey) const;
    QList<fire::FireFastMessage> getFastMessages(const fire::FireChat& chat) const;
    QString getUserName(const QString& userKey,
                        std::optional<qint64> widgetId = std::nullopt) const;
    QString getUserPhoto(const QString& userKey,
                         std::optional<qint64> widgetId = std::nullopt) const;
    QString getPositionName(const QString& userKey, qint64 widgetId) const;

    // Store operations, called by the backends.
    void createUser(const fire::User& user);
    void updateUserData(const fire::User& user);
    void removeUser(const QString& userKey);
    void createChat(const fire::FireChat& chat);
    void updateChatData(const fire::FireChat& chat);
    // A reload's records: each stored with its own event as updateUserData and updateChatData
    // store them, re-classified and counted once for all of them (one counters event first).
    // A record equal to the stored one (the usual answer after a short outage) keeps the stored
    // copy and moves no chat; its event comes all the same.
    void updateUsersData(const QList<fire::User>& users);
    void updateChatsData(const QList<fire::FireChat>& chats);
    void removeChat(const QString& chatKey);
    void createUserKey(qint64 widgetId, const UserKeyMap& userKeys);
    void updateUserKey(qint64 widgetId, const UserKeyMap& userKeys);
    void removeUserKey(qint64 widgetId);
    void createFastMessage(qint64 id, const fire::FireFastMessage& fastMessage);
    void updateFastMessage(qint64 id, const fire::FireFastMessage& fastMessage);
    void removeFastMessage(qint64 id);
    void createVisitorKey(const QString& key, const VisitorKeyMap& values);
    void updateVisitorKey(const QString& key, const VisitorKeyMap& values);
    void removeVisitorKey(const QString& key);
    void createVisitor(const fire::Visitor& visitor);
    void updateVisitorData(const fire::Visitor& visitor);
    void removeVisitor(const QString& visitorKey);
    void checkCountAllChat();
    void checkVisitorsCount();

    // Writes offered to all callers.
    QCoro::Task<> updateUserStatus(QString userKey, bool online);
    // Hands a message map to the backend as a new message, or as an edit with `isUpdate`.
    // Enumerations travel in the map as their wire names.
    QCoro::Task<> sendFire(QString chatKey, QString messageKey, Json message,
                           bool isUpdate = false);

    // Backend operations.
    // Signs in with the token and loads. A backend that needs the cloud application takes the
    // one made before sign-in (CloudApp::defaultApp()).
    virtual QCoro::Task<> init(QString token);
    // Stops the waiting timer and forgets the waiting chats; backends add their own teardown.
    virtual QCoro::Task<> destroy();
    virtual QCoro::Task<> sendMessage(QString chatKey, Json message,
                                      std::optional<QString> messageKey = std::nullopt);
    virtual QCoro::Task<> sendMessageRobot(QString chatKey, Json message);
    virtual QCoro::Task<> createMessage(QString chatKey, QString messageKey, Json message);
    virtual QCoro::Task<> updateMessage(QString chatKey, QString messageKey, Json message);
    virtual QCoro::Task<> updateChat(QString chatKey, Json fields);
    virtual QCoro::Task<> connectOperator(QString chatKey, QString userKey, QStringList operators);
    virtual QCoro::Task<> disconnectOperator(QString chatKey, QString userKey,
                                             QStringList operators);
    virtual QCoro::Task<> setChatStarted(QString chatKey);
    virtual QCoro::Task<> joinChatChannel(QString chatKey);
    virtual QCoro::Task<> leaveChatChannel(QString chatKey);
    virtual QCoro::Task<OrderedMap<QString, fire::Message>> getChatMessages(
        QString chatKey, std::optional<QString> lastMessageId = std::nullopt);
    virtual QCoro::Task<> onChatMessageCreated(QString chatKey, MessageCallback callback);
    virtual QCoro::Task<> onChatMessageUpdated(QString chatKey, MessageCallback callback);
    virtual QCoro::Task<> onChatMessageRemoved(QString chatKey, MessageKeyCallback callback);
    virtual QCoro::Task<> updateMessagesStatus(QString chatKey, QStringList messageKeys);
    virtual QCoro::Task<> setLastMessageUnread(QString chatKey);
    virtual QCoro::Task<> sendPrinting(QString chatKey, QString userKey, Json typing);
    virtual QCoro::Task<> removePrinting(QString chatKey, QString userKey);
    virtual QCoro::Task<> updateUser(QString userKey, Json fields);
    virtual QCoro::Task<> removeListeners();

    // Whether updateChat takes a field name that is a path ("userToNotification/<key>") and
    // changes only that entry; without it, a caller writes whole fields.
    virtual bool updatesFieldPaths() const { return true; }

signals:
    // The backend's live link went down, or an attempt to open it failed; repeated while it
    // stays down. Backends without a link of their own never emit it.
    void connectionLost();
    // The live link is up again after connectionLost().
    void connectionRestored();

protected:
    AppSession& session() const { return m_session; }
    EventBus& eventBus() const;
    TimeSource& time() const { return m_time; }

    // The first load of a backend stores its records without events; it ends with
    // checkCountAllChat() (and checkVisitorsCount()), which classifies and counts them.
    void addUserWithoutEvents(const fire::User& user);
    void addChatWithoutEvents(const fire::FireChat& chat);
    void addVisitorWithoutEvents(const fire::Visitor& visitor);
    // Room for `count` more records in a map that a first load fills, when the load knows how
    // many it brings: the map takes its room once, where growing step by step doubled it and
    // left up to half of it unused for as long as the store lives.
    void reserveUsers(qsizetype count) { m_users.reserve(m_users.size() + count); }
    void reserveChats(qsizetype count) { m_chats.reserve(m_chats.size() + count); }
    void reserveVisitors(qsizetype count) { m_visitors.reserve(m_visitors.size() + count); }
    void reserveVisitorKeys(qsizetype count) {
        m_visitorKeys.reserve(m_visitorKeys.size() + count);
    }
    // Empty the users, or the chats with everything derived from them, without events.
    void clearUsers();
    void clearChats();

    // A history store keeps its counters to itself and marks its chat events as history.
    virtual bool isHistoryStore() const { return false; }
    // The database backend drops its listeners for good once the application is detached.
    virtual bool dropsListenersWhenDetached() const { return false; }

private:
    // Where the last pass put a chat. A chat that is not "colleagues" is in neither "other"
    // nor the waiting chats; the unread count is the one held in the unread counts.
    struct Placement {
        bool my = false;
        bool colleagues = false;  // "other", or waiting to be
        bool lost = false;
        bool countsUnread = false;
        qint64 unread = 0;
    };
    static constexpr qint64 kNotWaiting = std::numeric_limits<qint64>::min();

    struct ChatFlags {
        bool inWork = false;
        bool unread = false;
        bool noOperators = false;
        bool iAmOperator = false;
        bool visitorOnline = false;
    };

    // The signed-in operator as the REST API describes it; nothing while nobody is signed in.
    QString operatorKey() const;
    std::optional<qint64> operatorId() const;
    bool signedInHasToUserId() const;
    ChatFlags flagsOf(const fire::FireChat& chat, const QString& operatorKey) const;

    // Returns the chat it replaced.
    std::optional<fire::FireChat> storeChat(const QString& key, const fire::FireChat& chat);
    void storeUser(const QString& key, const fire::User& user);
    void _checkChatCount(const QString& chatKey, const fire::FireChat& chat,
                         bool checkAllCounts = false);
    // Re-classifies after a change of the users `userKeys`: the chats that the change can move,
    // or all of them when something else has changed that the last pass did not see.
    void reclassifyAfterUserChange(const QStringList& userKeys);
    void classifyAllChats();
    void _tickOtherChatPending();
    void ensureOtherPendingTimer();
    void forgetOtherPending(const QString& chatKey);
    void stopOtherPendingTimer();
    void _checkCounts();
    void _chatCountsUpdated(const fire::Counts& counts);
    bool _checkFastMessage(const fire::FireFastMessage& fastMessage,
                           const fire::FireChat& chat) const;
    void _checkReAuth(const fire::User& user);
    void setUnread(const QString& chatKey, qint64 count);
    void removeUnread(const QString& chatKey);
    void addToUnreadSum(qint64 added, qint64 removed);

    AppSession& m_session;
    TimeSource& m_time;
    QPointer<LifeCycleController> m_lifeCycle;

    OrderedMap<QString, fire::User> m_users;
    OrderedMap<QString, fire::FireChat> m_chats;
    OrderedMap<qint64, UserKeyMap> m_userKeys;
    OrderedMap<qint64, fire::FireFastMessage> m_fastMessages;
    OrderedMap<QString, VisitorKeyMap> m_visitorKeys;
    OrderedMap<QString, fire::Visitor> m_visitors;
    fire::Counts m_counts;
    QSet<QString> m_my;
    QSet<QString> m_other;
    QSet<QString> m_lost;
    QHash<QString, Placement> m_placements;
    UnreadCounts m_unreadCounts;
    qint64 m_unreadSum = 0;
    OtherPendingChats m_otherPendingSince;
    std::unique_ptr<AbstractTimer> m_otherPendingTimer;

    // Which chats a user change can move: the chats by their visitor's key (one multi-map: a
    // set per visitor took a kilobyte for its one chat)...
    QMultiHash<QString, QString> m_chatsByVisitor;
    // ...plus the chats whose visitor record arrived without a re-classification, plus the
    // waiting chats whose wait is over (the others would come out as they are)...
    QSet<QString> m_staleChats;
    // ...or every chat, after a change of the widget assignments or a load without events.
    bool m_fullPassDue = false;
    bool m_logoutQueued = false;
};
