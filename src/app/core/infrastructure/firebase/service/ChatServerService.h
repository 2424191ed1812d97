#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/infrastructure/firebase/service/ChatServerEvents.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/infrastructure/socketio/SocketIoArgs.h"

class AbstractTimer;
class SocketIoClient;

// The live store's backend on the service's chat server: one Socket.IO connection, every
// request an "operator/<name>" event with an acknowledgement that carries the answer, every
// change a server event turned into a store operation. The socket returns by itself after a
// lost link; the store then reloads everything and drops what the server no longer has, and
// the open conversations (told by ChatReconnectEvent) fetch the messages they missed.
class PARLORA_APP_EXPORT ChatServerService final : public DbService {
    Q_OBJECT

public:
    // The HTTP status of GET /auth/me, or nothing when no answer came.
    using SessionCheck = std::function<QCoro::Task<std::optional<int>>()>;

    ChatServerService(AppSession& session, TimeSource& time, QObject* parent = nullptr);
    ~ChatServerService() override;

    // Connects with `token` in the "authorization" header, waits for the first connection
    // (without a time-out) and loads everything.
    QCoro::Task<> init(QString token) override;
    QCoro::Task<> destroy() override;

    QCoro::Task<> sendMessage(QString chatKey, Json message,
                              std::optional<QString> messageKey = std::nullopt) override;
    QCoro::Task<> sendMessageRobot(QString chatKey, Json message) override;
    QCoro::Task<> createMessage(QString chatKey, QString messageKey, Json message) override;
    QCoro::Task<> updateMessage(QString chatKey, QString messageKey, Json message) override;
    QCoro::Task<> updateChat(QString chatKey, Json fields) override;
    QCoro::Task<> connectOperator(QString chatKey, QString userKey, QStringList operators) override;
    QCoro::Task<> disconnectOperator(QString chatKey, QString userKey,
                                     QStringList operators) override;
    QCoro::Task<> joinChatChannel(QString chatKey) override;
    QCoro::Task<> leaveChatChannel(QString chatKey) override;
    QCoro::Task<OrderedMap<QString, fire::Message>> getChatMessages(
        QString chatKey, std::optional<QString> lastMessageId = std::nullopt) override;
    QCoro::Task<> onChatMessageCreated(QString chatKey, MessageCallback callback) override;
    QCoro::Task<> onChatMessageUpdated(QString chatKey, MessageCallback callback) override;
    QCoro::Task<> updateMessagesStatus(QString chatKey, QStringList messageKeys) override;
    QCoro::Task<> sendPrinting(QString chatKey, QString userKey, Json typing) override;
    QCoro::Task<> removePrinting(QString chatKey, QString userKey) override;
    QCoro::Task<> updateUser(QString userKey, Json fields) override;
    // The server stores the fields of "updateChat" whole.
    bool updatesFieldPaths() const override { return false; }

    // How long a reload's memory stays at hand for the next one. Links fail in bursts (a
    // network that comes and goes, a server that restarts): handed back at once, the memory
    // would be taken again by the next reload, page by page, each fault costing more than the
    // reading it serves.
    static constexpr int kReloadMemoryKeptMs = 30'000;

    // The socket, while one is open; for tests.
    SocketIoClient* socket() const { return m_socket.get(); }
    // Tests replace the session check; the default asks the REST API.
    void setSessionCheck(SessionCheck check) { m_sessionCheck = std::move(check); }

signals:
    // The wait of init() for the first connection is over: connected, or closed meanwhile.
    void connectWaitEnded();

private:
    // Emits "operator/<name>" and resumes with the acknowledgement's arguments, the answer
    // first. A null `data` sends the request without an argument.
    QCoro::Task<SocketIoArgs> request(const char* name, Json data = Json());
    // The same for the loads, whose answer must be a map.
    QCoro::Task<SocketIoArgs> requestMap(const char* name);

    QCoro::Task<> requestJoin(QString chatKey);
    QCoro::Task<> _connect(QString token);
    void onConnect();
    void onLinkDown();
    QCoro::Task<> checkSessionThenReconnect();
    QCoro::Task<> _load();
    // After a reconnection: everything fetched again, and the store made to match it.
    QCoro::Task<> _reload();
    // A reload stores what the answer holds and removes what it no longer names, each with
    // its event; an entry that cannot be read keeps what the store had under its key.
    // Each takes the request of its answer, already sent.
    QCoro::Task<> loadUsers(QCoro::Task<SocketIoArgs> answer, bool reload);
    QCoro::Task<> loadUserKeys(QCoro::Task<SocketIoArgs> answer, bool reload);
    QCoro::Task<> loadQuickReplies(QCoro::Task<SocketIoArgs> answer, bool reload);
    QCoro::Task<> loadChats(QCoro::Task<SocketIoArgs> answer, bool reload);
    QCoro::Task<> loadVisitorKeys(QCoro::Task<SocketIoArgs> answer, bool reload);
    QCoro::Task<> loadVisitors(QCoro::Task<SocketIoArgs> answer, bool reload);
    // Gives the memory of the first load's parsed answers back to the system once the current
    // event is handled (the socket still holds the last answer's frame until then).
    void releaseMemorySoon();
    // The same after a reload, once no other reload has come for kReloadMemoryKeptMs.
    void releaseMemoryWhenQuiet();
    // Runs work without waiting for it; a link that drops meanwhile only ends it (logged),
    // any other failure goes to the crash guard.
    void startUnawaited(QCoro::Task<> work, const char* what);

    // Hands the group's server events to m_events, logging what a handler throws.
    void attach(ChatServerEvents::Group group);
    void onMessageEvent(const QString& chatKey, const fire::Message& message, bool created);

    QString operatorKey() const;
    bool visitorsEnabled() const;

    ChatServerEvents m_events;
    // Outlives the socket: closing the socket on destruction ends a reload in flight, and the
    // reload's end starts this timer.
    std::unique_ptr<AbstractTimer> m_quietRelease;
    std::unique_ptr<SocketIoClient> m_socket;
    bool m_isFirstConnection = true;
    bool m_firstConnectReported = false;
    QHash<QString, MessageCallback> m_messageCreatedCallbacks;
    QHash<QString, MessageCallback> m_messageUpdatedCallbacks;
    bool m_messageListenersAttached = false;
    SessionCheck m_sessionCheck;
    bool m_checkingSession = false;
    bool m_closed = false;
    bool m_memoryReleaseQueued = false;
};
