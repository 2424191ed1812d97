/*
 * Builds small store records from a few arguments and turns store events into text lines, so that
 * a test can compare a whole run of events as one string list. The record builders fill a Data
 * struct and move it into the finished record, leaving the fields they don't name at their
 * defaults. EventLog subscribes to a bus when it is constructed and gathers lines until take()
 * delivers the pending events and empties the list. The constants tie the pieces together: the
 * signed-in operator is kMe unless a test passes another key, and chats sit on kWidget.
 */
#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <optional>

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatDeletedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserDeletedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "domains/chat/events/VisitorCreatedEvent.h"
#include "domains/chat/events/VisitorDeletedEvent.h"
#include "domains/chat/events/VisitorUpdatedEvent.h"
#include "support/FakeAppSession.h"

// Records and helpers shared by the live-store tests.
namespace fixtures {

inline const QString kMe = QStringLiteral("op-me");
inline const QString kColleague = QStringLiteral("op-colleague");
constexpr qint64 kWidget = 7;
// The numeric id of the signed-in user, whose string key is kMe; records refer to operators by
// either form.
constexpr qint64 kMyId = 42;

// Only the key follows the argument: the numeric id stays kMyId even when a test signs in under
// another operator key.
inline std::shared_ptr<const AppData> appData(const QString& operatorKey = kMe,
                                              bool toUserId = false) {
    api::User::Data user;
    user.id = kMyId;
    user.key = operatorKey;
    // Any value other than kMyId would serve to tell the two ids apart; without the flag the field
    // keeps its default.
    if (toUserId)
        user.toUserId = 5;
    AppData::Data data;
    data.user = api::User(std::move(user));
    return std::make_shared<const AppData>(std::move(data));
}

// What a test wants to vary in a chat. With only the key set, it is a chat in work on kWidget,
// with no operators field, nobody invited and nothing unread.
struct ChatShape {
    QString key;
    QString visitor = QStringLiteral("visitor-1");
    ChatStatus status = ChatStatus::work;
    // No value and an empty list are different inputs, and chat() passes the difference on to the
    // record.
    std::optional<QStringList> operators;
    qint64 unread = 0;
    qint64 widgetId = kWidget;
    std::optional<QStringList> invited;  // userToNotification
    qint64 apiId = 1;
    qint64 siteId = 3;
};

inline fire::FireChat chat(const ChatShape& shape) {
    fire::FireChat::Data data;
    data.key = shape.key;
    data.siteId = shape.siteId;
    data.apiId = shape.apiId;
    data.widgetId = shape.widgetId;
    data.visitor = shape.visitor;
    data.status = shape.status;
    data.operators = shape.operators;
    data.unreadCount = shape.unread;
    // Without a value the record's field stays untouched, while an empty list still sets it, to an
    // empty map.
    if (shape.invited) {
        OrderedMap<QString, bool> invited;
        for (const QString& key : *shape.invited) invited.insert(key, true);
        data.userToNotification = invited;
    }
    return fire::FireChat(std::move(data));
}

// The name is derived from the key, so "op-me" is called "op-me name" and a test can predict it.
// With reauth left out, the record gets an empty optional rather than false.
inline fire::User user(const QString& key, bool online, UserRole role = UserRole::visitor,
                       std::optional<bool> reauth = std::nullopt) {
    fire::User::Data data;
    data.key = key;
    data.role = role;
    data.online = online;
    data.name = key + QStringLiteral(" name");
    data.reauth = reauth;
    return fire::User(std::move(data));
}

// One number gives all three fields: 5 makes visitor id 5, visit id 50 and chat key "chat-5". The
// two ids differ for any number but 0, so mixing them up shows in a test.
inline fire::Visitor visitor(qint64 apiVisitorId) {
    fire::Visitor::Data data;
    data.apiVisitId = apiVisitorId * 10;
    data.apiVisitorId = apiVisitorId;
    data.chatKey = QStringLiteral("chat-%1").arg(apiVisitorId);
    return fire::Visitor(std::move(data));
}

// Every key is stored with true, so a user who is not being served is simply absent from the map.
inline DbService::UserKeyMap serving(const QStringList& userKeys) {
    DbService::UserKeyMap map;
    for (const QString& key : userKeys) map.insert(key, true);
    return map;
}

// Writes every store event into a log line, in delivery order.
class EventLog {
public:
    // The handlers capture this and write to the members, so the log has to stay where it was
    // constructed while they are subscribed.
    explicit EventLog(EventBus& bus) : m_storage(bus) {
        m_storage.on<ChatCountsUpdatedEvent>([this](const ChatCountsUpdatedEvent& e) {
            const auto& c = e.counts;
            lines << QStringLiteral("counts %1/%2/%3 unread %4 visitors %5")
                         .arg(c.my())
                         .arg(c.others())
                         .arg(c.lost())
                         .arg(c.unreadMessages())
                         .arg(c.visitors());
            // The counts per chat don't appear in the line, so the latest set is kept here; take()
            // leaves it in place.
            lastUnread = e.unreadCounts;
        });
        m_storage.on<ChatCreatedEvent>([this](const ChatCreatedEvent& e) {
            lines << QStringLiteral("created ") + e.chat.key().value_or(QString());
        });
        m_storage.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent& e) {
            // All three strings go into one arg() call, so a percent sign in a key is not taken
            // for a placeholder. An update from history without an earlier chat reads "updated c1
            // previous none history".
            lines << QStringLiteral("updated %1 previous %2%3")
                         .arg(e.chat.key().value_or(QString()),
                              e.previousChat ? QStringLiteral("yes") : QStringLiteral("none"),
                              e.fromHistory ? QStringLiteral(" history") : QString());
        });
        // The line carries no key, so a test sees that a chat was deleted but not which one.
        m_storage.on<ChatDeletedEvent>([this](const ChatDeletedEvent&) { lines << "deleted"; });
        m_storage.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent& e) {
            lines << QStringLiteral("user ") + e.user.key().value_or(QString());
        });
        m_storage.on<ChatUserDeletedEvent>([this](const ChatUserDeletedEvent& e) {
            lines << QStringLiteral("user deleted ") + e.userKey;
        });
        m_storage.on<VisitorCreatedEvent>([this](const VisitorCreatedEvent& e) {
            lines << QStringLiteral("visitor created %1").arg(e.visitor.apiVisitorId());
        });
        m_storage.on<VisitorUpdatedEvent>([this](const VisitorUpdatedEvent& e) {
            lines << QStringLiteral("visitor updated %1").arg(e.visitor.apiVisitorId());
        });
        m_storage.on<VisitorDeletedEvent>([this](const VisitorDeletedEvent& e) {
            lines << QStringLiteral("visitor deleted ") + e.apiVisitorId;
        });
    }

    // Delivers what is pending and hands over the lines since the last call.
    QStringList take() {
        // Runs before the copy, so that events still queued on the loop are in the list handed
        // over; reading lines directly can miss them.
        QCoreApplication::processEvents();
        QStringList taken = lines;
        lines.clear();
        return taken;
    }

    QStringList lines;
    UnreadCounts lastUnread;

private:
    // Declared last, so it is built after lines and lastUnread and destroyed before them: the
    // handlers it holds never outlive what they write to.
    EventStorage m_storage;
};

}  // namespace fixtures
