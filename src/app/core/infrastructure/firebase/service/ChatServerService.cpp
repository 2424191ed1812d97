#include "core/infrastructure/firebase/service/ChatServerService.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include "core/async/Detach.h"
#include "core/event_bus/EventBus.h"
#include "core/infrastructure/firebase/service/ChatServerPayloads.h"
#include "core/infrastructure/socketio/SocketIoClient.h"
#include "core/infrastructure/socketio/SocketIoError.h"
#include "core/time/TimeSource.h"
#include "core/util/libs/push_id/PushIdGenerator.h"
#include "core/util/memory/MemoryRelease.h"
#include "core/util/records/JsonReader.h"
#include "core/util/records/ParsedJson.h"
#include "core/util/records/ReadOrSkip.h"
#include "core/util/records/RecordError.h"
#include "core/util/records/TextPool.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/auth/resources/AuthApiProvider.h"
#include "domains/chat/events/ChatReconnectEvent.h"

Q_LOGGING_CATEGORY(lcChatServer, "parlora.chatserver")

using namespace chat_server;

namespace {

// The maps a load asks the server for, the first load and every reload alike.
constexpr const char* kUsersRequest = "getAllUsers";
constexpr const char* kUserKeysRequest = "getAllUserKeys";
constexpr const char* kQuickAnswersRequest = "getQuickAnswers";
constexpr const char* kChatsRequest = "getAllChats";
constexpr const char* kVisitorKeysRequest = "getAllVisitorsKeys";
constexpr const char* kVisitorsRequest = "getAllVisitors";

// A map entry read as a record, or skipped and logged when it cannot be read.
template <class R, class Read>
std::optional<R> readEntry(const char* what, std::string_view key, Read read) {
    return readOrSkip<R>(lcChatServer, what, key, std::move(read));
}

// Marks an entry of a reload's answer as present under its map key and under the key of the
// record read from it (`recordKey`; the two differ when the entry names another). The record's
// key is a text of its own, and usually the map key's very text: then that copy is the one
// kept, rather than a second one made for the map key.
void markPresent(QSet<QString>& present, std::string_view key,
                 const std::optional<QString>& recordKey) {
    if (recordKey && isTextOf(*recordKey, key)) {
        present.insert(*recordKey);
        return;
    }
    present.insert(textOf(key));
    if (recordKey)
        present.insert(*recordKey);
}

// Request payloads, built outside the coroutines (GCC 12 cannot keep braced lists of string
// literals in a coroutine frame).
Json payload(const char* key, Json value) {
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

Json payload(const char* key1, Json value1, const char* key2, Json value2) {
    Json out = payload(key1, std::move(value1));
    out[key2] = std::move(value2);
    return out;
}

Json payload(const char* key1, Json value1, const char* key2, Json value2, const char* key3,
             Json value3) {
    Json out = payload(key1, std::move(value1), key2, std::move(value2));
    out[key3] = std::move(value3);
    return out;
}

}  // namespace

ChatServerService::ChatServerService(AppSession& session, TimeSource& time, QObject* parent)
    : DbService(session, time, parent)
    , m_events(*this, time,
               [this](const QString& chatKey, const fire::Message& message, bool created) {
                   onMessageEvent(chatKey, message, created);
               })
    , m_quietRelease(time.createTimer(this)) {
    m_quietRelease->setSingleShot(true);
    connect(m_quietRelease.get(), &AbstractTimer::timeout, this, [] { releaseFreedMemory(); });
}

ChatServerService::~ChatServerService() = default;

// ---- connection ----

QCoro::Task<> ChatServerService::init(QString token) {
    co_await _connect(std::move(token));
    co_await _load();
}

QCoro::Task<> ChatServerService::_connect(QString token) {
    const AppData* appData = session().appData();
    if (!appData)
        throw std::runtime_error("nobody is signed in");
    if (!appData->config())
        throw std::runtime_error("the service has no chat server address");
    SocketIoOptions options;
    options.url = QUrl(appData->config()->chatServerUrl());
    options.extraHeaders = {{"authorization", token.toUtf8()}};
    options.time = &time();
    m_socket = std::make_unique<SocketIoClient>(options);
    SocketIoClient* socket = m_socket.get();
    connect(socket, &SocketIoClient::connectError, this, [this](const QString& message) {
        qCWarning(lcChatServer).noquote() << "connection error:" << message;
        onLinkDown();
    });
    connect(socket, &SocketIoClient::connected, this, &ChatServerService::onConnect);
    connect(socket, &SocketIoClient::disconnected, this, [this](const QString& reason) {
        qCInfo(lcChatServer).noquote() << "disconnected:" << reason;
        onLinkDown();
    });
    socket->connectToServer();
    if (m_firstConnectReported)
        co_return;
    QPointer self(this);
    co_await qCoro(this, &ChatServerService::connectWaitEnded);
    if (!self || self->m_closed)
        throw SocketIoError(SocketIoError::Kind::Closed, "closed before the first connection");
}

void ChatServerService::onConnect() {
    qCInfo(lcChatServer) << "connected";
    m_firstConnectReported = true;
    emit connectionRestored();
    if (!m_isFirstConnection) {
        // The reload about to start takes the memory of the last one.
        m_quietRelease->stop();
        // The server forgot this connection's rooms with its old id: join the open
        // conversations' channels again before they ask for what they missed, so that nothing
        // sent from now on passes them by.
        QStringList open = m_messageCreatedCallbacks.keys();
        for (const QString& chatKey : m_messageUpdatedCallbacks.keys())
            if (!open.contains(chatKey))
                open << chatKey;
        for (const QString& chatKey : std::as_const(open))
            startUnawaited(requestJoin(chatKey), "joinChatChannel");
        eventBus().fire(ChatReconnectEvent{});
        startUnawaited(_reload(), "reload");
    }
    const bool first = m_isFirstConnection;
    m_isFirstConnection = false;
    if (first)
        emit connectWaitEnded();
}

void ChatServerService::onLinkDown() {
    emit connectionLost();
    // The socket gives up by itself only after a refusal or a disconnect by the server.
    if (m_socket && !m_socket->isActive() && !m_closed)
        startUnawaited(checkSessionThenReconnect(), "session check");
}

namespace {

QCoro::Task<std::optional<int>> askRestApi() {
    AuthApiProvider provider;
    auto asked = provider.getMe();
    const std::optional<HttpAnswer> answer = co_await asked;
    co_return answer ? std::optional<int>(answer->status) : std::nullopt;
}

}  // namespace

QCoro::Task<> ChatServerService::checkSessionThenReconnect() {
    if (m_checkingSession)
        co_return;
    m_checkingSession = true;
    QPointer self(this);
    std::optional<int> status;
    try {
        auto check = m_sessionCheck ? m_sessionCheck() : askRestApi();
        status = co_await check;
    } catch (const std::exception& error) {
        qCWarning(lcChatServer) << "session check failed:" << error.what();
    }
    if (!self)
        co_return;
    m_checkingSession = false;
    if (m_closed || !m_socket)
        co_return;
    if (status == 401) {
        // The REST client's own 401 reaction has started the sign-out already; this joins it.
        qCInfo(lcChatServer) << "the session has ended: signing out";
        session().logout();
        co_return;
    }
    qCInfo(lcChatServer).noquote()
        << "the session holds (" +
               (status ? QString::number(*status) : QStringLiteral("no answer")) +
               "): reconnecting";
    m_socket->reconnectLater();
}

void ChatServerService::releaseMemorySoon() {
    if (std::exchange(m_memoryReleaseQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_memoryReleaseQueued = false;
        releaseFreedMemory();
    });
}

void ChatServerService::releaseMemoryWhenQuiet() {
    m_quietRelease->start(kReloadMemoryKeptMs);
}

void ChatServerService::startUnawaited(QCoro::Task<> work, const char* what) {
    detach(
        [](QCoro::Task<> inner, const char* name) -> QCoro::Task<> {
            try {
                co_await std::move(inner);
            } catch (const SocketIoError& error) {
                qCInfo(lcChatServer) << name << "dropped:" << error.what();
            }
        }(std::move(work), what),
        what);
}

// Every co_await below awaits a call on named values only: GCC 12 may destroy a temporary of
// a co_await expression twice.
QCoro::Task<SocketIoArgs> ChatServerService::request(const char* name, Json data) {
    if (!m_socket)
        throw SocketIoError(SocketIoError::Kind::Closed, "the chat server backend is closed");
    const QString event = QLatin1String("operator/") + QLatin1String(name);
    std::optional<Json> argument;
    if (!data.is_null())
        argument = std::move(data);
    SocketIoArgs args = co_await m_socket->emitWithAck(event, std::move(argument));
    co_return args;
}

QCoro::Task<SocketIoArgs> ChatServerService::requestMap(const char* name) {
    SocketIoArgs answer = co_await request(name);
    if (!answer.front().isObject())
        throw std::runtime_error(std::string("the answer to ") + name + " is not a map");
    co_return answer;
}

// ---- loads ----

QCoro::Task<> ChatServerService::_load() {
    const ParsedJson::KeepWarm warm;
    // Started together, in this order; the answers may come in any order.
    std::vector<QCoro::Task<>> loads;
    loads.push_back(loadUsers(requestMap(kUsersRequest), false));
    loads.push_back(loadUserKeys(requestMap(kUserKeysRequest), false));
    loads.push_back(loadQuickReplies(requestMap(kQuickAnswersRequest), false));
    loads.push_back(loadChats(requestMap(kChatsRequest), false));
    if (visitorsEnabled()) {
        loads.push_back(loadVisitorKeys(requestMap(kVisitorKeysRequest), false));
        loads.push_back(loadVisitors(requestMap(kVisitorsRequest), false));
    }
    for (auto& load : loads) co_await std::move(load);
    checkCountAllChat();
    attach(ChatServerEvents::Group::Typing);
    releaseMemorySoon();
}

namespace {

// One part of a reload; a part that fails is reported and the others go on (the next
// reconnection reloads it again).
QCoro::Task<> reloadPart(QCoro::Task<> part, const char* what) {
    try {
        co_await std::move(part);
    } catch (const SocketIoError& error) {
        qCInfo(lcChatServer) << "reload of" << what << "dropped:" << error.what();
    } catch (const std::exception& error) {
        qCWarning(lcChatServer) << "reload of" << what << "failed:" << error.what();
    }
}

// The stored keys that `present` does not hold.
template <class K, class V>
QList<K> goneKeys(const OrderedMap<K, V>& stored, const QSet<K>& present) {
    QList<K> gone;
    for (const auto& [key, value] : stored)
        if (!present.contains(key))
            gone << key;
    return gone;
}

}  // namespace

QCoro::Task<> ChatServerService::_reload() {
    QPointer self(this);
    const ParsedJson::KeepWarm warm;
    // Every request goes out at once: the server prepares the large answers while the small
    // ones are read. They are stored in their order all the same: the widget assignments and
    // quick replies first, since the users' and chats' events that follow redraw the lists
    // (and re-classify the chats) that read them.
    auto userKeysAnswer = requestMap(kUserKeysRequest);
    auto quickRepliesAnswer = requestMap(kQuickAnswersRequest);
    auto usersAnswer = requestMap(kUsersRequest);
    auto chatsAnswer = requestMap(kChatsRequest);
    std::vector<QCoro::Task<SocketIoArgs>> visitorAnswers;
    if (visitorsEnabled()) {
        visitorAnswers.push_back(requestMap(kVisitorKeysRequest));
        visitorAnswers.push_back(requestMap(kVisitorsRequest));
    }
    {
        auto userKeys = reloadPart(loadUserKeys(std::move(userKeysAnswer), true), "user keys");
        auto quickReplies =
            reloadPart(loadQuickReplies(std::move(quickRepliesAnswer), true), "quick replies");
        co_await userKeys;
        co_await quickReplies;
    }
    if (!self || self->m_closed || !self->m_socket)
        co_return;
    std::vector<QCoro::Task<>> parts;
    parts.push_back(reloadPart(loadUsers(std::move(usersAnswer), true), "users"));
    parts.push_back(reloadPart(loadChats(std::move(chatsAnswer), true), "chats"));
    if (!visitorAnswers.empty()) {
        parts.push_back(
            reloadPart(loadVisitorKeys(std::move(visitorAnswers[0]), true), "visitor keys"));
        parts.push_back(reloadPart(loadVisitors(std::move(visitorAnswers[1]), true), "visitors"));
    }
    for (auto& part : parts) co_await std::move(part);
    if (self)
        self->releaseMemoryWhenQuiet();
}

// The loads read their records straight from the answer's parsed frame, which goes as soon as
// they are read; each keeps the texts its records repeat once (TextPool), for as long as it
// reads and never across an await. The memory goes back to the system once the whole load is
// in, and once reloads have stopped coming; the parser of large answers stays at hand for as
// long as a load runs (ParsedJson::KeepWarm). Freed between its parts, or between the reloads
// of a link that comes and goes, that memory would be taken again at once by the next answer,
// and each round trip to the system costs the page faults of memory handed out afresh.
QCoro::Task<> ChatServerService::loadUsers(QCoro::Task<SocketIoArgs> answer, bool reload) {
    QList<fire::User> users;
    QSet<QString> present;
    {
        const SocketIoArgs args = co_await answer;
        const TextPool texts;
        const auto entries = qsizetype(args.front().size());
        users.reserve(entries);
        present.reserve(entries);
        args.front().forEachEntry([&](const JsonNode& key, const JsonNode& value) {
            auto user = readEntry<fire::User>(
                "user", key.text(), [&] { return fire::User::fromJson(value, key, time()); });
            markPresent(present, key.text(), user ? user->key() : std::nullopt);
            if (user)
                users << *user;
        });
    }
    if (reload) {
        updateUsersData(users);
        for (const QString& key : goneKeys(this->users(), present)) removeUser(key);
        co_return;
    }
    attach(ChatServerEvents::Group::Users);
    reserveUsers(users.size());
    for (const auto& user : std::as_const(users)) addUserWithoutEvents(user);
}

QCoro::Task<> ChatServerService::loadUserKeys(QCoro::Task<SocketIoArgs> answer, bool reload) {
    const SocketIoArgs args = co_await answer;
    const TextPool texts;  // no await follows
    QSet<qint64> present;
    args.front().forEachMember([&](std::string_view key, const JsonNode& value) {
        if (const auto widgetId = integerKey(key)) {
            present.insert(*widgetId);
            // The same users again (a reload's usual answer) are not read into a map of their own.
            if (const UserKeyMap* held = userKeys().find(*widgetId);
                held && sameUserKeys(*held, value))
                return;
            createUserKey(*widgetId, userKeyMap(value));
        }
    });
    if (reload) {
        for (const qint64 widgetId : goneKeys(userKeys(), present)) removeUserKey(widgetId);
        co_return;
    }
    attach(ChatServerEvents::Group::UserKeys);
}

QCoro::Task<> ChatServerService::loadQuickReplies(QCoro::Task<SocketIoArgs> answer, bool reload) {
    const SocketIoArgs args = co_await answer;
    const TextPool texts;  // no await follows
    QSet<qint64> present;
    args.front().forEachMember([&](std::string_view key, const JsonNode& value) {
        const auto id = integerKey(key);
        if (!id)
            return;
        present.insert(*id);
        if (auto reply = readEntry<fire::FireFastMessage>(
                "quick reply", key, [&] { return fire::FireFastMessage::fromJson(value, time()); }))
            createFastMessage(*id, *reply);
    });
    if (reload) {
        for (const qint64 id : goneKeys(fastMessages(), present)) removeFastMessage(id);
        co_return;
    }
    attach(ChatServerEvents::Group::QuickReplies);
}

QCoro::Task<> ChatServerService::loadChats(QCoro::Task<SocketIoArgs> answer, bool reload) {
    QList<fire::FireChat> chats;
    QSet<QString> present;
    {
        const SocketIoArgs args = co_await answer;
        const TextPool texts;
        const auto entries = qsizetype(args.front().size());
        chats.reserve(entries);
        present.reserve(entries);
        args.front().forEachEntry([&](const JsonNode& key, const JsonNode& value) {
            const auto apiId = member(value, "apiId");
            std::optional<fire::FireChat> chat;
            if (apiId && !apiId->isNull())
                chat = readEntry<fire::FireChat>("chat", key.text(), [&] {
                    return fire::FireChat::fromJson(value, key, time());
                });
            markPresent(present, key.text(), chat ? chat->key() : std::nullopt);
            if (const auto ownKey = member(value, "key");
                !chat && ownKey && ownKey->isText() && ownKey->text() != key.text())
                present.insert(textOf(ownKey->text()));
            if (chat)
                chats << *chat;
        });
    }
    if (reload) {
        updateChatsData(chats);
        for (const QString& key : goneKeys(this->chats(), present)) removeChat(key);
        co_return;
    }
    attach(ChatServerEvents::Group::Chats);
    reserveChats(chats.size());
    for (const auto& chat : std::as_const(chats)) addChatWithoutEvents(chat);
}

QCoro::Task<> ChatServerService::loadVisitorKeys(QCoro::Task<SocketIoArgs> answer, bool reload) {
    const SocketIoArgs args = co_await answer;
    const TextPool texts;  // no await follows
    QSet<QString> present;
    QSet<QString> repeated;  // the texts that every entry repeats, kept once
    if (!reload)
        reserveVisitorKeys(qsizetype(args.front().size()));
    args.front().forEachMember([&](std::string_view key, const JsonNode& value) {
        present.insert(textOf(key));
        createVisitorKey(textOf(key), textValues(value, &repeated));
    });
    if (reload) {
        for (const QString& key : goneKeys(visitorKeys(), present)) removeVisitorKey(key);
        co_return;
    }
    attach(ChatServerEvents::Group::VisitorKeys);
}

QCoro::Task<> ChatServerService::loadVisitors(QCoro::Task<SocketIoArgs> answer, bool reload) {
    QList<fire::Visitor> visitors;
    QSet<QString> present;
    {
        const SocketIoArgs args = co_await answer;
        const TextPool texts;
        args.front().forEachMember([&](std::string_view key, const JsonNode& value) {
            // Stored by their visitor id, which an unreadable entry may still name.
            if (const auto visitorId = member(value, "apiVisitorId"))
                present.insert(asKeyText(*visitorId));
            if (auto visitor = readEntry<fire::Visitor>(
                    "visitor", key, [&] { return fire::Visitor::fromJson(value, time()); }))
                visitors << *visitor;
        });
    }
    if (reload) {
        for (const auto& visitor : std::as_const(visitors)) updateVisitorData(visitor);
        for (const QString& key : goneKeys(this->visitors(), present)) removeVisitor(key);
        checkVisitorsCount();
        co_return;
    }
    attach(ChatServerEvents::Group::Visitors);
    reserveVisitors(visitors.size());
    for (const auto& visitor : std::as_const(visitors)) addVisitorWithoutEvents(visitor);
    checkVisitorsCount();
}

// ---- server events ----

void ChatServerService::attach(ChatServerEvents::Group group) {
    for (const QString& event : ChatServerEvents::events(group)) {
        if (event == u"chat.deleted") {
            // Not caught here: a deletion we cannot place is a fault worth a crash report, and
            // the socket's guard reports it and goes on.
            m_socket->on(event, [this, event](const SocketIoArgs& args) {
                m_events.handle(event, args.front());
            });
            continue;
        }
        m_socket->on(event, [this, event](const SocketIoArgs& args) {
            try {
                m_events.handle(event, args.front());
            } catch (const std::exception& error) {
                // A record error names the record, the field and the kinds, never the values.
                qCWarning(lcChatServer).noquote() << event << "dropped:" << error.what();
            }
        });
    }
}

void ChatServerService::onMessageEvent(const QString& chatKey, const fire::Message& message,
                                       bool created) {
    const auto& callbacks = created ? m_messageCreatedCallbacks : m_messageUpdatedCallbacks;
    const auto callback = callbacks.constFind(chatKey);
    if (callback != callbacks.cend()) {
        // A copy: the conversation may leave (and drop its callback) from inside it.
        const MessageCallback call = *callback;
        call(message);
    }
}

// ---- backend operations ----

QCoro::Task<> ChatServerService::sendMessage(QString chatKey, Json message,
                                             std::optional<QString> messageKey) {
    const bool isUpdate = messageKey.has_value();
    QString key = messageKey ? *messageKey : generatePushId();
    message["sender"] = operatorKey().toStdString();
    message["status"] = "sent";
    co_await sendFire(std::move(chatKey), std::move(key), std::move(message), isUpdate);
}

QCoro::Task<> ChatServerService::sendMessageRobot(QString chatKey, Json message) {
    const auto chat = getChat(chatKey);
    message["type"] = "system";
    message["sender"] = nullptr;
    if (chat && chat->robot())
        message["sender"] = chat->robot()->toStdString();
    message["status"] = "sent";
    QString key = generatePushId();
    co_await sendFire(std::move(chatKey), std::move(key), std::move(message));
}

QCoro::Task<> ChatServerService::createMessage(QString chatKey, QString messageKey, Json message) {
    message["key"] = messageKey.toStdString();
    message["sentAt"] = time().nowMs();
    // The conversation shows the message at once; the server's copy replaces it later.
    if (const auto callback = m_messageCreatedCallbacks.constFind(chatKey);
        callback != m_messageCreatedCallbacks.cend()) {
        const MessageCallback call = *callback;
        try {
            call(fire::Message::fromJson(message, time()));
        } catch (const RecordError& error) {
            qCWarning(lcChatServer) << "message not shown before sending:" << error.what();
        }
    }
    Json body = payload("chatKey", chatKey.toStdString(), "data", std::move(message));
    co_await request("message", std::move(body));
}

QCoro::Task<> ChatServerService::updateMessage(QString chatKey, QString messageKey, Json message) {
    Json body = payload("chatKey", chatKey.toStdString(), "messageKey", messageKey.toStdString(),
                        "data", std::move(message));
    co_await request("updateMessage", std::move(body));
}

QCoro::Task<> ChatServerService::updateChat(QString chatKey, Json fields) {
    // A status already travels as its wire name.
    Json body = payload("chatKey", chatKey.toStdString(), "data", std::move(fields));
    co_await request("updateChat", std::move(body));
}

QCoro::Task<> ChatServerService::connectOperator(QString chatKey, QString userKey, QStringList) {
    Json body = payload("chatKey", chatKey.toStdString(), "userKey", userKey.toStdString());
    co_await request("connectToChat", std::move(body));
    Json joined = payload("type", "joined");
    co_await sendMessage(std::move(chatKey), std::move(joined));
}

QCoro::Task<> ChatServerService::disconnectOperator(QString chatKey, QString userKey, QStringList) {
    Json body = payload("chatKey", chatKey.toStdString(), "userKey", userKey.toStdString());
    co_await request("disconnectFromChat", std::move(body));
    Json left = payload("type", "left");
    co_await sendMessage(std::move(chatKey), std::move(left));
}

QCoro::Task<> ChatServerService::joinChatChannel(QString chatKey) {
    QPointer self(this);
    co_await requestJoin(chatKey);
    if (self && self->m_socket && !self->m_messageListenersAttached) {
        self->attach(ChatServerEvents::Group::Messages);
        self->m_messageListenersAttached = true;
    }
}

QCoro::Task<> ChatServerService::requestJoin(QString chatKey) {
    Json body = payload("chatKey", chatKey.toStdString());
    co_await request("joinChatChannel", std::move(body));
}

QCoro::Task<> ChatServerService::leaveChatChannel(QString chatKey) {
    // Forgotten before the request goes out: a conversation that leaves is about to go away,
    // and nothing may call into it while the server takes its time to answer.
    m_messageCreatedCallbacks.remove(chatKey);
    m_messageUpdatedCallbacks.remove(chatKey);
    Json body = payload("chatKey", chatKey.toStdString());
    co_await request("leaveChatChannel", std::move(body));
}

QCoro::Task<OrderedMap<QString, fire::Message>> ChatServerService::getChatMessages(
    QString chatKey, std::optional<QString> lastMessageId) {
    QPointer self(this);
    Json last;
    if (lastMessageId)
        last = lastMessageId->toStdString();
    Json body = payload("chatKey", chatKey.toStdString(), "lastMessageId", std::move(last));
    const SocketIoArgs args = co_await request("getChatMessages", std::move(body));
    const JsonNode answer = args.front();
    if (!answer.isObject())
        throw std::runtime_error("the answer to getChatMessages is not a map");
    OrderedMap<QString, fire::Message> messages;
    const TimeSource& clock = self ? self->time() : TimeSource::system();
    answer.forEachMember([&](std::string_view key, const JsonNode& value) {
        if (auto message = readEntry<fire::Message>(
                "message", key, [&] { return fire::Message::fromJson(value, clock); }))
            messages.insert(textOf(key), *message);
    });
    co_return messages;
}

QCoro::Task<> ChatServerService::onChatMessageCreated(QString chatKey, MessageCallback callback) {
    m_messageCreatedCallbacks.insert(chatKey, std::move(callback));
    co_return;
}

QCoro::Task<> ChatServerService::onChatMessageUpdated(QString chatKey, MessageCallback callback) {
    m_messageUpdatedCallbacks.insert(chatKey, std::move(callback));
    co_return;
}

QCoro::Task<> ChatServerService::updateMessagesStatus(QString chatKey, QStringList messageKeys) {
    for (const QString& key : std::as_const(messageKeys))
        startUnawaited(updateMessage(chatKey, key, payload("status", "read")), "read mark");
    co_return;
}

QCoro::Task<> ChatServerService::sendPrinting(QString chatKey, QString userKey, Json typing) {
    if (!typing.is_object())
        typing = Json::object();
    typing["userKey"] = userKey.toStdString();
    Json body = payload("chatKey", chatKey.toStdString(), "data", std::move(typing));
    co_await request("printing", std::move(body));
}

QCoro::Task<> ChatServerService::removePrinting(QString chatKey, QString userKey) {
    Json body =
        payload("chatKey", chatKey.toStdString(), "data",
                payload("userKey", userKey.toStdString(), "type", nullptr, "message", nullptr));
    co_await request("printing", std::move(body));
}

QCoro::Task<> ChatServerService::updateUser(QString userKey, Json fields) {
    const AppData* appData = session().appData();
    if (!fields.is_object())
        fields = Json::object();
    if (appData) {
        fields["serviceId"] = appData->service().id();
        fields["accountId"] = appData->user().accountId();
    }
    fields["key"] = userKey.toStdString();
    co_await request("updateUser", std::move(fields));
}

QCoro::Task<> ChatServerService::destroy() {
    m_closed = true;
    // A start still waiting for its first connection gives up.
    emit connectWaitEnded();
    co_await DbService::destroy();
    m_messageCreatedCallbacks.clear();
    m_messageUpdatedCallbacks.clear();
    m_messageListenersAttached = false;
    // Closing fails the requests still waiting; nothing of ours runs after this.
    if (auto socket = std::move(m_socket)) {
        socket->disconnect(this);
        socket->close();
    }
}

// ---- the signed-in operator ----

QString ChatServerService::operatorKey() const {
    const AppData* appData = session().appData();
    return appData ? appData->user().key().value_or(QString()) : QString();
}

bool ChatServerService::visitorsEnabled() const {
    const AppData* appData = session().appData();
    return appData && appData->user().onlineVisitorEnabled() == 1;
}
