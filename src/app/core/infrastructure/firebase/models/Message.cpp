/*
 * Reads the message fields whose rules differ from the shared readers and builds a message from a
 * database child. The header's field table names these readers; some bad values fail the read,
 * others fall back to a default or to nothing.
 */
#include "core/infrastructure/firebase/models/Message.h"

namespace fire {

MessageType Message::typeFromJson(const FieldInput& in) {
    if (in.isMissing()) {
        in.fail(QStringLiteral("A value must be provided. Supported values: ") +
                supportedValues<MessageType>());
    }
    if (!in.value().isText())
        return MessageType::text;
    // Case matters here: "IMAGE" gives `text`, whereas LastMessage reads the same word as `image`.
    return enumFromWireName<MessageType>(in.value().text()).value_or(MessageType::text);
}

std::optional<MessageSubType> Message::subTypeFromJson(const FieldInput& in) {
    if (in.isMissing())
        return std::nullopt;
    if (in.value().isText()) {
        if (const auto value = enumFromWireName<MessageSubType>(in.value().text()))
            return value;
    }
    // Reached by an unknown name and by any value that is no text, such as 5.
    in.fail(u'`' + jsonText(in.value()) + QStringLiteral("` is not one of the supported values: ") +
            supportedValues<MessageSubType>());
}

std::optional<qint64> Message::sizeFromJson(const FieldInput& in) {
    if (in.isMissing())
        return std::nullopt;
    if (in.value().isText()) {
        // The text "12" gives 12; a value that is no text goes on to the integer reader below.
        const auto value = parseInt64(in.value().text());
        if (!value)
            in.failFormat(QStringLiteral("a text of a decimal integer"));
        return value;
    }
    return readers::asInteger(in);
}

std::optional<OrderedMap<QString, QString>> Message::attributesFromJson(const FieldInput& in) {
    if (in.isMissing())
        return std::nullopt;
    if (!in.value().isObject())
        in.failKind(QStringLiteral("a map"));
    OrderedMap<QString, QString> result;
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        // No value is rejected for its kind, unlike the bool map of a chat.
        result.insert(textOf(key), jsonText(value));
    });
    return result;
}

Message Message::fromSnapshot(const QString& key, const Json& value, const TimeSource& time) {
    return fromSnapshotJson(value, Json(key.toStdString()), time);
}

}  // namespace fire
