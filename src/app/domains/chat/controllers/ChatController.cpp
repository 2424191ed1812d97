/*
 * Carries out one operator's actions on one chat by writing to the chat store and, for the CRM and
 * IP blocking, asking the REST API first. Actions that need the chat begin with a fresh copy from
 * storedChat(), which throws before anything is written if the chat is missing. Join, leave, done
 * and close also hold a bit in m_running through RunGuard, and those bits drive busy(). Typing
 * reports and the channel leave are detached, so nobody waits for them and their errors end in the
 * log.
 */
#include "domains/chat/controllers/ChatController.h"

#include <QLoggingCategory>

#include "core/async/Detach.h"
#include "core/event_bus/EventBus.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "core/language/LocaleKeys.h"
#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatJoinedEvent.h"
#include "domains/chat/events/ChatLeavedEvent.h"

// Receives the failures that bestEffort() swallows; other errors travel to whoever awaits the
// action.
Q_LOGGING_CATEGORY(lcChatActions, "parlora.chat.actions")

namespace {

// Whether the service took an action: false when it never answered; a refusal or an answer
// that cannot be read is an error the operator is shown.
bool answered(const DataResponse<bool>& answer) {
    // A missing answer is kept apart from a refusal: callers turn false into NoAnswer and return
    // before they touch the store.
    if (answer.status == Status::ConnectivityError)
        return false;
    if (answer.status != Status::Success)
        throw ChatActionError(LocaleKeys::loadingError().toStdString());
    return true;
}

// Message and field maps, built outside the coroutines (GCC 12 cannot keep braced lists of
// string literals in a coroutine frame).
Json invitationMessage(const QString& userKey) {
    Json message = Json::object();
    message["type"] = "invitation";
    message["target"] = userKey.toStdString();
    return message;
}

Json crmMessage() {
    Json message = Json::object();
    message["text"] = LocaleKeys::chatSentToCrm().toStdString();
    message["type"] = "crm";
    return message;
}

// The text is translated for reading, while subType stays the same in each language, so code can
// recognise the message by it.
Json robotMessage(const QString& text, const char* subType) {
    Json message = Json::object();
    message["text"] = text.toStdString();
    message["subType"] = subType;
    return message;
}

Json noAnswerFields() {
    Json fields = Json::object();
    fields["noAnswerRequired"] = true;
    fields["unreadCount"] = 0;
    return fields;
}

// Builds a one-entry map for a partial update. The name may also be a path such as
// "userToNotification/k1", as inviteUser() uses it.
Json field(const char* name, Json value) {
    Json fields = Json::object();
    fields[name] = std::move(value);
    return fields;
}

Json typingMap(const QString& text) {
    Json typing = Json::object();
    typing["type"] = "text";
    typing["message"] = text.toStdString();
    return typing;
}

// A chat without an operator list and one with an empty list look the same to callers, which lets
// closeChat() test just isEmpty().
QStringList operatorsOf(const fire::FireChat& chat) {
    return chat.operators().value_or(QStringList());
}

// Typing reports and channel leaves are best effort: a link that drops meanwhile is logged,
// not reported as a crash.
QCoro::Task<> bestEffort(QCoro::Task<> work, const char* what) {
    // The task and the pointer live in this coroutine's frame, so `what` must outlive the wait;
    // the callers pass string literals. Only exceptions derived from std::exception are caught
    // here.
    try {
        co_await std::move(work);
    } catch (const std::exception& error) {
        qCInfo(lcChatActions) << what << "failed:" << error.what();
    }
}

}  // namespace

// Marks an action as running for as long as it lives, unless the controller is gone.
class ChatController::RunGuard {
public:
    // Create it right after begin() has returned true. Its destructor clears the bit on every way
    // out, including an exception from storedChat() or from an awaited write; without it a failed
    // action would block its own repetition for good.
    RunGuard(ChatController* controller, Action action)
        : m_controller(controller), m_action(action) {}
    ~RunGuard() {
        if (m_controller)
            m_controller->end(m_action);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    // Becomes null when the controller is destroyed, so an action that finishes later skips end().
    QPointer<ChatController> m_controller;
    Action m_action;
};

// The store is held by a QPointer, hence the null checks throughout. The session is a plain
// pointer and has to outlive the controller.
ChatController::ChatController(QString chatKey, DbService* dbService, AppSession* session,
                               ApiProvider* api, QObject* parent)
    : QObject(parent)
    , m_fireDb(dbService ? dbService
                         : Registry::instance().find<DbService>(DbService::kRegistryTag))
    , m_session(session ? session : AppController::to())
    , m_chatKey(std::move(chatKey))
    , m_chatRepository(api) {}

DbService* ChatController::dbService() const {
    return m_fireDb;
}

ChatController::~ChatController() = default;

// Claims the action's bit, or returns false if it is already set. Bits follow the order of Action:
// Join is 1, Leave 2, Done 4, Close 8. The signal is sent only when the controller goes from idle
// to busy, so a Leave started during a Join changes m_running from 1 to 3 silently.
bool ChatController::begin(Action action) {
    const unsigned bit = 1u << static_cast<unsigned>(action);
    if (m_running & bit)
        return false;
    const bool wasBusy = busy();
    m_running |= bit;
    if (!wasBusy)
        emit busyChanged();
    return true;
}

// Clears one bit and signals only when none is left. If Join ends while Leave still runs,
// m_running goes from 3 to 2 and busy() stays true.
void ChatController::end(Action action) {
    const bool wasBusy = busy();
    m_running &= ~(1u << static_cast<unsigned>(action));
    if (wasBusy && !busy())
        emit busyChanged();
}

// Empty both when there is no sign-in data and when the user has no key, so callers cannot tell
// these apart.
QString ChatController::operatorKey() const {
    const AppData* appData = m_session ? m_session->appData() : nullptr;
    return appData ? appData->user().key().value_or(QString()) : QString();
}

// Returns a copy, which stays valid across awaits whatever happens in the store. When it returns,
// m_fireDb was not null, so actions use the store without a check until their first await.
fire::FireChat ChatController::storedChat() const {
    std::optional<fire::FireChat> chat = m_fireDb ? m_fireDb->getChat(m_chatKey) : std::nullopt;
    if (!chat)
        throw ChatNotStoredError("the chat " + m_chatKey.toStdString() + " is not stored");
    return *chat;
}

// ---- queries ----

bool ChatController::checkUserIsJoined() const {
    const auto chat = m_fireDb ? m_fireDb->getChat(m_chatKey) : std::nullopt;
    return chat && chat->operators() && chat->operators()->contains(operatorKey());
}

bool ChatController::visitorIsBlocked() const {
    const auto chat = m_fireDb ? m_fireDb->getChat(m_chatKey) : std::nullopt;
    return chat && chat->visitorBlocked();
}

bool ChatController::checkNoAnswerRequired() const {
    const auto chat = m_fireDb ? m_fireDb->getChat(m_chatKey) : std::nullopt;
    return chat && chat->noAnswerRequired();
}

std::optional<fire::User> ChatController::getChatVisitor() const {
    const auto chat = m_fireDb ? m_fireDb->getChat(m_chatKey) : std::nullopt;
    return chat ? m_fireDb->getUser(chat->visitor()) : std::nullopt;
}

// An unknown visitor counts as offline.
bool ChatController::visitorChatIsOnline() const {
    const auto visitor = getChatVisitor();
    return visitor && visitor->online();
}

QList<fire::User> ChatController::getUserKeysForInvite() const {
    QList<fire::User> users;
    const auto chat = m_fireDb ? m_fireDb->getChat(m_chatKey) : std::nullopt;
    if (!chat)
        return users;
    // Points into the store's own map, so it is used only within this call, which has no await.
    const DbService::UserKeyMap* widgetUsers = m_fireDb->userKeys().find(chat->widgetId());
    if (!widgetUsers)
        return users;
    const QStringList inChat = operatorsOf(*chat);
    for (const auto& [userKey, serving] : *widgetUsers) {
        if (inChat.contains(userKey))
            continue;
        // A key may be listed for the widget without a stored user behind it; such keys are
        // skipped.
        const auto user = m_fireDb->getUser(userKey);
        if (user && user->role() == UserRole::operator_)
            users << *user;
    }
    return users;
}

// ---- actions ----
// Each action copies what it needs before its first await; after an await it uses only those
// copies (and QPointers), because the controller may be gone by then.

QCoro::Task<> ChatController::connectToChat() {
    if (!begin(Action::Join))
        co_return;
    RunGuard guard(this, Action::Join);
    QPointer<DbService> db = m_fireDb;
    const QString chatKey = m_chatKey;
    const QString me = operatorKey();
    QPointer<EventBus> bus = m_session ? &m_session->eventBus() : nullptr;
    // Throws before any write; the guard then frees Join again.
    const fire::FireChat chat = storedChat();
    // Only the chat's first operator starts it; a later join keeps the time of the first.
    if (!chat.startedAt()) {
        auto started = db->setChatStarted(chatKey);
        co_await std::move(started);
    }
    // The store may have gone away while the start time was being written. The join ends here, and
    // no joined event is sent.
    if (!db)
        co_return;
    // The freshest operator list: another operator may have joined meanwhile.
    const auto fresh = db->getChat(chatKey);
    // If the chat itself has vanished from the store meanwhile, the operator list of the earlier
    // copy is used.
    auto connected = db->connectOperator(chatKey, me, operatorsOf(fresh ? *fresh : chat));
    co_await std::move(connected);
    // Reached only when the operator was connected; an exception from either write skips the
    // event.
    if (bus)
        bus->fire(ChatJoinedEvent{});
}

QCoro::Task<> ChatController::leaveFromChat() {
    if (!begin(Action::Leave))
        co_return;
    RunGuard guard(this, Action::Leave);
    QPointer<EventBus> bus = m_session ? &m_session->eventBus() : nullptr;
    // Taken before the operator is removed, and sent with the event below, so listeners get the
    // chat as it was before the leave.
    const fire::FireChat chat = storedChat();
    auto disconnected = m_fireDb->disconnectOperator(m_chatKey, operatorKey(), operatorsOf(chat));
    co_await std::move(disconnected);
    if (bus)
        bus->fire(ChatLeavedEvent{chat});
}

QCoro::Task<> ChatController::inviteUser(fire::User user) {
    QPointer<DbService> db = m_fireDb;
    const QString chatKey = m_chatKey;
    const QString userKey = user.key().value_or(QString());
    const fire::FireChat chat = storedChat();
    // A chat without an invitation map is visible to every operator of its widget already.
    const auto& invited = chat.userToNotification();
    // Someone already in the map needs no new entry, but the invitation message below is still
    // sent.
    if (invited && !invited->contains(userKey)) {
        Json fields;
        // Inviting "b" into {"a": true} writes just "userToNotification/b" = true. The temporary
        // string behind c_str() lives until the statement ends, which covers the call to field().
        if (db->updatesFieldPaths()) {
            // Only this key: an invitation made by a colleague meanwhile stays.
            fields = field(("userToNotification/" + userKey.toStdString()).c_str(), true);
        } else {
            // Without field paths the map is sent whole, so the existing entries are copied first:
            // {"a": true} becomes {"a": true, "b": true}. Sending only the new key would leave out
            // the earlier invitations.
            OrderedMap<QString, bool> map = *invited;
            map.insert(userKey, true);
            Json value = Json::object();
            for (const auto& [key, on] : map) value[key.toStdString()] = on;
            fields = field("userToNotification", std::move(value));
        }
        auto updated = db->updateChat(chatKey, std::move(fields));
        co_await std::move(updated);
        if (!db)
            co_return;
    }
    auto sent = db->sendMessage(chatKey, invitationMessage(userKey));
    co_await std::move(sent);
}

QCoro::Task<ChatActionOutcome> ChatController::sendCrm(Json fields) {
    QPointer<DbService> db = m_fireDb;
    const QString chatKey = m_chatKey;
    // Needed for its apiId(): the REST API knows the chat by that id, the store by chatKey.
    const fire::FireChat chat = storedChat();
    // A history store has no live messages to write to; only the API acts there.
    const bool history = qobject_cast<LocalDbService*>(db.data()) != nullptr;
    // A copy in the coroutine's frame, so that the request does not depend on a member of a
    // controller that may be destroyed during the wait.
    ChatRepository repository = m_chatRepository;
    auto call = repository.sendToCrm(chat.apiId(), std::move(fields));
    const DataResponse<bool> answer = co_await std::move(call);
    if (!answered(answer))
        co_return ChatActionOutcome::NoAnswer;
    // The message is written only after the API has accepted. A history store, or one that has
    // gone away, still gives Success, because the API has already acted.
    if (!history && db) {
        auto sent = db->sendMessage(chatKey, crmMessage());
        co_await std::move(sent);
    }
    co_return ChatActionOutcome::Success;
}

QCoro::Task<ChatActionOutcome> ChatController::blockVisitorByIp() {
    return blockVisitor(true);
}

QCoro::Task<ChatActionOutcome> ChatController::unblockVisitorByIp() {
    return blockVisitor(false);
}

// Shared by blocking and unblocking. The store's flag follows the API: it is changed only after
// the API has accepted, so a refusal or a missing answer leaves it as it was.
QCoro::Task<ChatActionOutcome> ChatController::blockVisitor(bool blocked) {
    QPointer<DbService> db = m_fireDb;
    const QString chatKey = m_chatKey;
    const fire::FireChat chat = storedChat();
    ChatRepository repository = m_chatRepository;
    auto call = blocked ? repository.visitorBlockIp(chat.apiId())
                        : repository.visitorUnblockIp(chat.apiId());
    const DataResponse<bool> answer = co_await std::move(call);
    if (!answered(answer))
        co_return ChatActionOutcome::NoAnswer;
    // With the store gone the flag is not written, yet the outcome is Success, since the API did
    // carry out the change.
    if (db) {
        auto updated = db->updateChat(chatKey, field("visitorBlocked", blocked));
        co_await std::move(updated);
    }
    co_return ChatActionOutcome::Success;
}

QCoro::Task<> ChatController::doneChat() {
    if (!begin(Action::Done))
        co_return;
    RunGuard guard(this, Action::Done);
    QPointer<DbService> db = m_fireDb;
    const QString chatKey = m_chatKey;
    const fire::FireChat chat = storedChat();
    // The name is looked up for this chat's widget, and before the await, while the controller's
    // members may still be used.
    const QString name = db->getUserName(operatorKey(), chat.widgetId());
    auto sent = db->sendMessageRobot(
        chatKey,
        robotMessage(name + u' ' + LocaleKeys::clickedNoAnswerRequired(), "not_require_answer"));
    co_await std::move(sent);
    if (!db)
        co_return;
    // Comes after the message, so if sending that throws, the chat's fields stay unchanged.
    auto updated = db->updateChat(chatKey, noAnswerFields());
    co_await std::move(updated);
}

QCoro::Task<> ChatController::closeChat() {
    if (!begin(Action::Close))
        co_return;
    RunGuard guard(this, Action::Close);
    QPointer<DbService> db = m_fireDb;
    const QString chatKey = m_chatKey;
    const fire::FireChat chat = storedChat();
    // Lost: the visitor went away before any operator took the chat.
    const auto visitor = db->getUser(chat.visitor());
    // Decided before the await, so changes during the send do not alter it. An offline visitor and
    // no operators give "lost"; one operator in the list, or a visitor the store does not know,
    // gives "ended".
    const bool lost = visitor && !visitor->online() && operatorsOf(chat).isEmpty();
    const QString name = db->getUserName(operatorKey(), chat.widgetId());
    auto sent = db->sendMessageRobot(
        chatKey, robotMessage(name + u' ' + LocaleKeys::closedChat(), "close_chat"));
    co_await std::move(sent);
    if (!db)
        co_return;
    // Written last: if the system message fails, the status is not changed.
    auto updated = db->updateChat(chatKey, field("status", lost ? "lost" : "ended"));
    co_await std::move(updated);
}

// Needs only a store, not a stored chat: it does not call storedChat(), and ChatNotStoredError
// here means that the store itself is gone.
QCoro::Task<OrderedMap<QString, fire::Message>> ChatController::getChatMessages() {
    if (!m_fireDb)
        throw ChatNotStoredError("no store for the chat " + m_chatKey.toStdString());
    auto messages = m_fireDb->getChatMessages(m_chatKey);
    OrderedMap<QString, fire::Message> loaded = co_await std::move(messages);
    co_return loaded;
}

// The key and the typing map are built before the task is detached, so the report does not read
// them from the controller later.
void ChatController::sendPrinting(const QString& text) {
    if (!m_fireDb)
        return;
    detach(bestEffort(m_fireDb->sendPrinting(m_chatKey, operatorKey(), typingMap(text)), "typing"),
           "ChatController::sendPrinting");
}

// Unlike sendPrinting() this is awaited by the caller, who also receives its errors.
QCoro::Task<> ChatController::removePrinting() {
    const AppData* appData = m_session ? m_session->appData() : nullptr;
    if (!appData || !m_fireDb)
        co_return;
    auto removed = m_fireDb->removePrinting(m_chatKey, appData->user().key().value_or(QString()));
    co_await std::move(removed);
}

void ChatController::baseUnsubscribe() {
    if (!m_fireDb)
        return;
    // Detached because the conversation is closing and has no use for the result; a failure is
    // only logged.
    detach(bestEffort(m_fireDb->leaveChatChannel(m_chatKey), "leaving the chat channel"),
           "ChatController::baseUnsubscribe");
}
