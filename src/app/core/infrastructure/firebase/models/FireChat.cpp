/*
 * Reads the chat fields that need their own rules and builds a chat from a database child. The
 * field table in the header names these readers, so reading a record reaches them through it; the
 * key is passed in beside the value.
 */
#include "core/infrastructure/firebase/models/FireChat.h"

#include "core/util/records/DateTimeText.h"

namespace fire {

ChatStatus FireChat::statusFromJson(const FieldInput& in) {
    return readers::lenientEnum<ChatStatus, ChatStatus::work>(in);
}

std::optional<qint64> FireChat::createdAtFromJson(const FieldInput& in) {
    if (!in.raw())
        return std::nullopt;
    const JsonNode& value = in.value();
    if (value.isText()) {
        const auto ms = parseDateTimeMs(value.text());
        if (!ms)
            in.failFormat(QStringLiteral("an ISO 8601 date-time text"));
        return ms;
    }
    // An integer beyond 64 bits is no integer here, so like a fraction it gives nothing.
    if (value.isInteger())
        return value.integer();
    return std::nullopt;
}

std::optional<OrderedMap<QString, bool>> FireChat::userToNotificationFromJson(
    const FieldInput& in) {
    if (!in.raw() || !in.raw()->isObject())
        return std::nullopt;
    OrderedMap<QString, bool> result;
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        // One member that is no bool fails the read, so {"a": true, "b": 1} gives no partial map,
        // while a value that is no map gives nothing.
        if (!value.isBool())
            in.with(value).failKind(QStringLiteral("a map of bools"));
        result.insert(textOf(key), value.boolean());
    });
    return result;
}

FireChat FireChat::fromSnapshot(const QString& key, const Json& value, const TimeSource& time) {
    return fromSnapshotJson(value, Json(key.toStdString()), time);
}

// A last message read without a numeric sentAt holds the time of its reading, and this date then
// shows that time.
std::optional<QDateTime> FireChat::lastSentDate() const {
    if (!data().lastMessage)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(data().lastMessage->sentAt(), Qt::LocalTime);
}

}  // namespace fire
