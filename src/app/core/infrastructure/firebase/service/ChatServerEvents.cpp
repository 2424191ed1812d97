/*
 * Routes a named server event to its handler through one static table, which also supplies the
 * event names by group. Most handlers read a record or an id from the payload and call one
 * operation of the store; updates of chats and visitors, and typing, first fetch the stored record
 * and pass on a changed one. Messages do not touch the store: they go to the sink given at
 * construction. Handlers keep no state of their own between events.
 */
#include "core/infrastructure/firebase/service/ChatServerEvents.h"

#include <QLoggingCategory>

#include <stdexcept>

#include "core/infrastructure/firebase/service/ChatServerPayloads.h"
#include "core/infrastructure/firebase/service/DbService.h"

Q_LOGGING_CATEGORY(lcChatServerEvents, "parlora.chatserver")

using namespace chat_server;

// The store and the time source are held by reference, so both must outlive this object. The sink
// may be empty; message() tests it before the call.
ChatServerEvents::ChatServerEvents(DbService& store, const TimeSource& time, MessageSink messages)
    : m_store(store), m_time(time), m_messages(std::move(messages)) {}

const QList<ChatServerEvents::Entry>& ChatServerEvents::table() {
    using G = Group;
    using E = ChatServerEvents;
    // Built once, on the first call, and shared by all instances. A new event needs a row here:
    // without it handle() ignores the event and events() does not list it. The order of the rows
    // is the order in which the names are returned.
    static const QList<Entry> entries{
        {QStringLiteral("chat.created"), G::Chats, &E::chatCreated},
        {QStringLiteral("chat.updated"), G::Chats, &E::chatUpdated},
        {QStringLiteral("chat.deleted"), G::Chats, &E::chatDeleted},
        {QStringLiteral("user.created"), G::Users, &E::userCreated},
        {QStringLiteral("user.updated"), G::Users, &E::userUpdated},
        {QStringLiteral("user-keys.updated"), G::UserKeys, &E::userKeysUpdated},
        {QStringLiteral("quick-answer.created"), G::QuickReplies, &E::quickReplyCreated},
        {QStringLiteral("quick-answer.updated"), G::QuickReplies, &E::quickReplyUpdated},
        {QStringLiteral("quick-answer.removed"), G::QuickReplies, &E::quickReplyRemoved},
        {QStringLiteral("visitor-key.created"), G::VisitorKeys, &E::visitorKeyCreated},
        {QStringLiteral("visitor-key.deleted"), G::VisitorKeys, &E::visitorKeyDeleted},
        {QStringLiteral("visitor.created"), G::Visitors, &E::visitorCreated},
        {QStringLiteral("visitor.updated"), G::Visitors, &E::visitorUpdated},
        {QStringLiteral("visitor.deleted"), G::Visitors, &E::visitorDeleted},
        {QStringLiteral("chat.printing"), G::Typing, &E::chatPrinting},
        {QStringLiteral("message.created"), G::Messages, &E::messageCreated},
        {QStringLiteral("message.updated"), G::Messages, &E::messageUpdated},
    };
    return entries;
}

// Filters the table and keeps its order: Group::VisitorKeys gives "visitor-key.created", then
// "visitor-key.deleted".
QStringList ChatServerEvents::events(Group group) {
    QStringList names;
    for (const Entry& entry : table())
        if (entry.group == group)
            names << entry.name;
    return names;
}

QStringList ChatServerEvents::allEvents() {
    QStringList names;
    for (const Entry& entry : table()) names << entry.name;
    return names;
}

// Exceptions from a handler pass through to the caller, as nothing is caught here.
void ChatServerEvents::handle(const QString& event, const JsonNode& payload) {
    for (const Entry& entry : table()) {
        // The comparison is exact and case-sensitive, and the first match ends the search, so each
        // name should have a single row.
        if (entry.name == event)
            return (this->*entry.handler)(payload);
    }
}

void ChatServerEvents::dropped(const char* event, const char* field, const char* why) {
    // The kind of event and the field only: payloads carry what visitors write.
    qCWarning(lcChatServerEvents).noquote() << event << "dropped:" << field << "-" << why;
}

// ---- chats ----

void ChatServerEvents::chatCreated(const JsonNode& payload) {
    m_store.createChat(fire::FireChat::fromJson(payload, m_time));
}

void ChatServerEvents::chatUpdated(const JsonNode& payload) {
    // An update builds on the stored chat, so it cannot create one: a key the store does not know
    // ends here.
    const auto stored = m_store.getChat(memberText(payload, "key"));
    if (!stored)
        return dropped("chat.updated", "key", "no such chat");
    // The merge yields a separate result and the store is written only after it succeeds, so a bad
    // field leaves the stored chat as it was.
    const auto merged = mergeChatUpdate(*stored, payload, m_time);
    if (!merged)
        return dropped("chat.updated", "fields", "a field of the wrong kind or out of range");
    m_store.updateChatData(*merged);
}

void ChatServerEvents::chatDeleted(const JsonNode& payload) {
    // The key must be a JSON text; a number is not converted. This handler throws where others
    // call dropped(), so the caller of handle() has to catch it.
    const auto key = member(payload, "key");
    if (!key || !key->isText())
        throw std::runtime_error("chat.deleted without a chat key");
    m_store.removeChat(textOf(key->text()));
}

// ---- users and the widgets they serve ----

void ChatServerEvents::userCreated(const JsonNode& payload) {
    m_store.createUser(fire::User::fromJson(payload, m_time));
}

// The payload is read as a user by itself and not merged with the stored one, as chatUpdated does
// for chats.
void ChatServerEvents::userUpdated(const JsonNode& payload) {
    m_store.updateUserData(fire::User::fromJson(payload, m_time));
}

void ChatServerEvents::userKeysUpdated(const JsonNode& payload) {
    const auto widgetId = integerKey(member(payload, "widgetId"));
    if (!widgetId)
        return dropped("user-keys.updated", "widgetId", "missing or not a number");
    const auto keys = member(payload, "keys");
    // A payload without "keys" is not dropped: the widget is given an empty map.
    m_store.createUserKey(*widgetId, keys ? userKeyMap(*keys) : DbService::UserKeyMap());
}

// ---- quick replies ----

void ChatServerEvents::quickReplyCreated(const JsonNode& payload) {
    // The id is checked before the record is read, so a payload without a usable one is logged and
    // does not reach fromJson, which may throw. The store takes the id as a separate argument.
    const auto id = integerKey(member(payload, "fastMessageId"));
    if (!id)
        return dropped("quick-answer.created", "fastMessageId", "missing or not a number");
    m_store.createFastMessage(*id, fire::FireFastMessage::fromJson(payload, m_time));
}

void ChatServerEvents::quickReplyUpdated(const JsonNode& payload) {
    const auto id = integerKey(member(payload, "fastMessageId"));
    if (!id)
        return dropped("quick-answer.updated", "fastMessageId", "missing or not a number");
    m_store.updateFastMessage(*id, fire::FireFastMessage::fromJson(payload, m_time));
}

void ChatServerEvents::quickReplyRemoved(const JsonNode& payload) {
    const auto id = integerKey(member(payload, "fastMessageId"));
    if (!id)
        return dropped("quick-answer.removed", "fastMessageId", "missing or not a number");
    // Removal needs the id alone, so the rest of the payload is not read.
    m_store.removeFastMessage(*id);
}

// ---- visitors ----

void ChatServerEvents::visitorKeyCreated(const JsonNode& payload) {
    const auto widgetId = member(payload, "widgetId");
    if (!widgetId)
        return dropped("visitor-key.created", "widgetId", "missing");
    m_store.createVisitorKey(asKeyText(*widgetId), textValues(payload));
}

void ChatServerEvents::visitorKeyDeleted(const JsonNode& payload) {
    const auto visitorId = member(payload, "apiVisitorId");
    if (!visitorId)
        return dropped("visitor-key.deleted", "apiVisitorId", "missing");
    m_store.removeVisitorKey(asKeyText(*visitorId));
}

void ChatServerEvents::visitorCreated(const JsonNode& payload) {
    m_store.createVisitor(fire::Visitor::fromJson(payload, m_time));
}

void ChatServerEvents::visitorUpdated(const JsonNode& payload) {
    const auto visitorId = member(payload, "apiVisitorId");
    if (!visitorId)
        return dropped("visitor.updated", "apiVisitorId", "missing");
    // Stored visitors are found by the text form of their id, hence the conversion before the
    // lookup. The merge below needs the stored record as its base, so an unknown visitor is
    // dropped and not created.
    const auto stored = m_store.visitors().find(asKeyText(*visitorId));
    if (!stored)
        return dropped("visitor.updated", "apiVisitorId", "no such visitor");
    m_store.updateVisitorData(mergeVisitorUpdate(*stored, payload, m_time));
}

void ChatServerEvents::visitorDeleted(const JsonNode& payload) {
    const auto visitorId = member(payload, "apiVisitorId");
    if (!visitorId)
        return dropped("visitor.deleted", "apiVisitorId", "missing");
    m_store.removeVisitor(asKeyText(*visitorId));
}

// ---- typing and messages ----

void ChatServerEvents::chatPrinting(const JsonNode& payload) {
    // The code below calls find on the payload itself, so anything but a map is turned away first.
    if (!payload.isObject())
        return dropped("chat.printing", "payload", "not a map");
    const auto chat = m_store.getChat(memberText(payload, "chatKey"));
    if (!chat)
        return dropped("chat.printing", "chatKey", "no such chat");
    const auto type = payload.find("type");
    // A missing or null type becomes nullopt, which applyTyping can tell apart from an empty text.
    // Any other value is turned into text, whatever its JSON kind.
    const std::optional<QString> kind =
        !type || type->isNull() ? std::nullopt : std::optional<QString>(asKeyText(*type));
    const auto message = payload.find("message");
    // Here missing and null both become an empty text, so the typed text, unlike the type, has no
    // separate unset state.
    const QString typed = !message || message->isNull() ? QString() : asKeyText(*message);
    m_store.updateChatData(applyTyping(*chat, memberText(payload, "userKey"), kind, typed));
}

void ChatServerEvents::messageCreated(const JsonNode& payload) {
    message(payload, true);
}

void ChatServerEvents::messageUpdated(const JsonNode& payload) {
    message(payload, false);
}

// Shared by both message events, which differ only in the flag passed to the sink. The record is
// read first, so a payload that cannot be read throws before the sink is called.
void ChatServerEvents::message(const JsonNode& payload, bool created) {
    const fire::Message message = fire::Message::fromJson(payload, m_time);
    QString chatKey = memberText(payload, "chatKey");
    // The second spelling is used only when "chatKey" is absent as a member, not when its text is
    // empty. If both are present, "chatKey" wins.
    if (!member(payload, "chatKey"))
        chatKey = memberText(payload, "chat_key");
    // Calling an empty std::function throws, so without a sink the message is read and then let
    // go.
    if (m_messages)
        m_messages(chatKey, message, created);
}
