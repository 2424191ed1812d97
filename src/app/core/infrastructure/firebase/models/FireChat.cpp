#include "core/infrastructure/firebase/models/FireChat.h"

#include <cstdint>

#include "core/util/records/DateTimeText.h"

namespace fire {

ChatStatus FireChat::statusFromJson(const FieldInput& in) {
    return readers::lenientEnum<ChatStatus, ChatStatus::work>(in);
}

std::optional<qint64> FireChat::createdAtFromJson(const FieldInput& in) {
    if (!in.raw())
        return std::nullopt;
    const Json& value = in.json();
    if (value.is_string()) {
        const auto ms = parseDateTimeMs(value.get_ref<const std::string&>());
        if (!ms)
            in.failFormat(QStringLiteral("an ISO 8601 date-time text"));
        return ms;
    }
    // An integer beyond 64 bits is no integer here, so like a fraction it gives nothing.
    if (value.is_number_integer() &&
        !(value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
        return readers::asInteger(in);
    return std::nullopt;
}

std::optional<OrderedMap<QString, bool>> FireChat::userToNotificationFromJson(
    const FieldInput& in) {
    if (!in.raw() || !in.raw()->is_object())
        return std::nullopt;
    OrderedMap<QString, bool> result;
    for (const auto& [key, value] : in.json().items()) {
        if (!value.is_boolean())
            in.with(value).failKind(QStringLiteral("a map of bools"));
        result.insert(textOf(key), value.get<bool>());
    }
    return result;
}

FireChat FireChat::fromSnapshot(const QString& key, const Json& value, const TimeSource& time) {
    return fromSnapshotJson(value, Json(key.toStdString()), time);
}

std::optional<QDateTime> FireChat::lastSentDate() const {
    if (!data().lastMessage)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(data().lastMessage->sentAt(), Qt::LocalTime);
}

}  // namespace fire
