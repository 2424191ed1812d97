#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/util/records/JsonNode.h"

class DbService;
class TimeSource;

// What the chat server's change events do to the live store: each event's payload read and
// turned into store operations. An event that names nothing stored, or lacks the field that
// says what it is about, changes nothing and is logged by its kind and field (never its
// content); a payload whose record cannot be read throws, and the caller logs it.
class PARLORA_APP_EXPORT ChatServerEvents {
public:
    // The events by the data they change, in the order the backend attaches them.
    enum class Group {
        Chats,
        Users,
        UserKeys,
        QuickReplies,
        VisitorKeys,
        Visitors,
        Typing,
        Messages
    };
    // Where "message.created" and "message.updated" go: the open conversation of the chat.
    using MessageSink =
        std::function<void(const QString& chatKey, const fire::Message& message, bool created)>;

    ChatServerEvents(DbService& store, const TimeSource& time, MessageSink messages);

    // The event names of a group.
    static QStringList events(Group group);
    // Every event name, of all groups.
    static QStringList allEvents();

    // Applies one event; an unknown name changes nothing.
    void handle(const QString& event, const JsonNode& payload);

private:
    struct Entry {
        QString name;
        Group group;
        void (ChatServerEvents::*handler)(const JsonNode&);
    };
    static const QList<Entry>& table();

    void chatCreated(const JsonNode& payload);
    void chatUpdated(const JsonNode& payload);
    void chatDeleted(const JsonNode& payload);
    void userCreated(const JsonNode& payload);
    void userUpdated(const JsonNode& payload);
    void userKeysUpdated(const JsonNode& payload);
    void quickReplyCreated(const JsonNode& payload);
    void quickReplyUpdated(const JsonNode& payload);
    void quickReplyRemoved(const JsonNode& payload);
    void visitorKeyCreated(const JsonNode& payload);
    void visitorKeyDeleted(const JsonNode& payload);
    void visitorCreated(const JsonNode& payload);
    void visitorUpdated(const JsonNode& payload);
    void visitorDeleted(const JsonNode& payload);
    void chatPrinting(const JsonNode& payload);
    void messageCreated(const JsonNode& payload);
    void messageUpdated(const JsonNode& payload);
    void message(const JsonNode& payload, bool created);

    // Logs an event that changes nothing, by its kind and the field at fault.
    static void dropped(const char* event, const char* field, const char* why);

    DbService& m_store;
    const TimeSource& m_time;
    MessageSink m_messages;
};
