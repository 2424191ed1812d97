#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/infrastructure/firebase/models/Enums.h"
#include "core/infrastructure/firebase/models/LastMessage.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"

namespace fire {

// Laid out by size rather than in field order, so that no member leaves a gap.
struct FireChatData {
    std::optional<QString> key;
    std::optional<QString> robot;
    std::optional<QString> link;
    std::optional<QStringList> operators;
    QString visitor;
    std::optional<LastMessage> lastMessage;
    qint64 siteId = 0;
    qint64 apiId = 0;
    qint64 widgetId = 0;
    qint64 unreadCount = 0;
    qint64 messagesCount = 0;
    std::optional<qint64> createdAt;
    std::optional<qint64> startedAt;
    // Held while someone types, while an invitation is open, or by an integration's chat.
    RareOptional<OrderedMap<QString, QString>> userActivity;
    RareOptional<OrderedMap<QString, QString>> userText;
    RareOptional<OrderedMap<QString, bool>> userToNotification;
    RareOptional<Json> externalData;
    ChatStatus status = ChatStatus::work;
    bool noAnswerRequired = false;
    bool visitorBlocked = false;
};

// One live chat as the realtime source keeps it. Every change is a new record that replaces the
// old one in the live store, and equality decides whether the screens need to hear of it.
class PARLORA_APP_EXPORT FireChat : public Record<FireChat, FireChatData> {
public:
    using Data = FireChatData;
    static constexpr const char* kName = "FireChat";

    // A text names a status case-insensitively (or the read fails); anything else gives `work`.
    static ChatStatus statusFromJson(const FieldInput& in);
    // A date or date-time text (local time without an offset) or an integer of milliseconds;
    // any other value gives nothing. A text that is no date-time fails.
    static std::optional<qint64> createdAtFromJson(const FieldInput& in);
    // A map of bools; any value that is no map, null included, gives nothing.
    static std::optional<OrderedMap<QString, bool>> userToNotificationFromJson(
        const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("key", &Data::key, optional<asUniqueText>),
            field("siteId", &Data::siteId, required<asTruncatedInt>),
            field("apiId", &Data::apiId, required<asTruncatedInt>),
            field("widgetId", &Data::widgetId, required<asTruncatedInt>),
            field("visitor", &Data::visitor, required<asText>),
            field("robot", &Data::robot, lenientText),
            field("link", &Data::link, optional<asText>),
            field("status", &Data::status, statusFromJson),
            field("operators", &Data::operators, optional<asTextList>),
            field("createdAt", &Data::createdAt, createdAtFromJson),
            field("startedAt", &Data::startedAt, optional<asTruncatedInt>),
            field("userActivity", &Data::userActivity, optional<asTextMap>),
            field("userText", &Data::userText, optional<asTextMap>),
            field("userToNotification", &Data::userToNotification, userToNotificationFromJson),
            field("noAnswerRequired", &Data::noAnswerRequired, orDefault<asBool, false>),
            field("lastMessage", &Data::lastMessage, optional<asRecord<LastMessage>>),
            field("unreadCount", &Data::unreadCount, orDefault<asCount, qint64(0)>),
            field("messagesCount", &Data::messagesCount, orDefault<asCount, qint64(0)>),
            field("visitorBlocked", &Data::visitorBlocked, orDefault<asBool, false>),
            field("externalData", &Data::externalData, optional<asObject>),
        };
    }

    using Record::copyWith;
    using Record::Record;

    // From a realtime-database child record: its value with "key" set to the record's key.
    static FireChat fromSnapshot(const QString& key, const Json& value,
                                 const TimeSource& time = TimeSource::system());
    // The same from a parsed document, the key given as a JSON text.
    static FireChat fromSnapshot(const JsonNode& key, const JsonNode& value,
                                 const TimeSource& time = TimeSource::system()) {
        return fromSnapshotJson(value, key, time);
    }

    const std::optional<QString>& key() const { return data().key; }
    qint64 siteId() const { return data().siteId; }
    qint64 apiId() const { return data().apiId; }
    qint64 widgetId() const { return data().widgetId; }
    const QString& visitor() const { return data().visitor; }
    const std::optional<QString>& robot() const { return data().robot; }
    const std::optional<QString>& link() const { return data().link; }
    ChatStatus status() const { return data().status; }
    const std::optional<QStringList>& operators() const { return data().operators; }
    std::optional<qint64> createdAt() const { return data().createdAt; }
    std::optional<qint64> startedAt() const { return data().startedAt; }
    const RareOptional<OrderedMap<QString, QString>>& userActivity() const {
        return data().userActivity;
    }
    const RareOptional<OrderedMap<QString, QString>>& userText() const { return data().userText; }
    const RareOptional<OrderedMap<QString, bool>>& userToNotification() const {
        return data().userToNotification;
    }
    bool noAnswerRequired() const { return data().noAnswerRequired; }
    const std::optional<LastMessage>& lastMessage() const { return data().lastMessage; }
    qint64 unreadCount() const { return data().unreadCount; }
    qint64 messagesCount() const { return data().messagesCount; }
    bool visitorBlocked() const { return data().visitorBlocked; }
    const RareOptional<Json>& externalData() const { return data().externalData; }

    // The local date-time of the newest message; nothing without one.
    std::optional<QDateTime> lastSentDate() const;
};

}  // namespace fire
