#pragma once

#include <QString>

#include <optional>

#include "core/infrastructure/firebase/models/Enums.h"
#include "core/infrastructure/firebase/models/LastMessage.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"

namespace fire {

struct MessageData {
    std::optional<qint64> id;
    std::optional<QString> key;
    MessageType type = MessageType::text;
    std::optional<MessageSubType> subType;
    QString sender;
    std::optional<qint64> sentAt;
    MessageStatus status = MessageStatus::sent;
    std::optional<QString> text;
    std::optional<QString> preview;
    std::optional<QString> url;
    std::optional<QString> target;
    std::optional<QString> filename;
    std::optional<QString> icon;
    std::optional<qint64> size;
    std::optional<bool> autoInvitation;
    std::optional<OrderedMap<QString, QString>> attributes;
};

// One message of a chat's message list. Unlike the chat's copy of its newest message, it reads
// its kind by exact wire name and rejects a system-message kind it does not know.
class PARLORA_APP_EXPORT Message : public Record<Message, MessageData> {
public:
    using Data = MessageData;
    static constexpr const char* kName = "Message";

    // Exact wire name; absent or null fails, an unknown kind gives `text`.
    static MessageType typeFromJson(const FieldInput& in);
    // Exact wire name; absent or null gives nothing, an unknown kind fails.
    static std::optional<MessageSubType> subTypeFromJson(const FieldInput& in);
    // An integer, a text of one (the empty text fails) or null.
    static std::optional<qint64> sizeFromJson(const FieldInput& in);
    // A map whose values become their text forms (5 gives "5", null gives "null").
    static std::optional<OrderedMap<QString, QString>> attributesFromJson(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("id", &Data::id, optional<asTruncatedInt>),
            field("key", &Data::key, optional<asUniqueText>),
            field("type", &Data::type, typeFromJson),
            field("subType", &Data::subType, subTypeFromJson),
            field("sender", &Data::sender, required<asText>),
            field("sentAt", &Data::sentAt, optional<asTruncatedInt>),
            field("status", &Data::status, LastMessage::statusFromJson),
            field("text", &Data::text, optional<asText>),
            field("preview", &Data::preview, optional<asText>),
            field("url", &Data::url, optional<asText>),
            field("target", &Data::target, optional<asText>),
            field("filename", &Data::filename, optional<asText>),
            field("icon", &Data::icon, optional<asText>),
            field("size", &Data::size, sizeFromJson),
            field("autoInvitation", &Data::autoInvitation, optional<asBool>),
            field("attributes", &Data::attributes, attributesFromJson),
        };
    }

    using Record::copyWith;
    using Record::Record;

    // From a realtime-database child record: its value with "key" set to the record's key.
    static Message fromSnapshot(const QString& key, const Json& value,
                                const TimeSource& time = TimeSource::system());
    // The same from a parsed document, the key given as a JSON text.
    static Message fromSnapshot(const JsonNode& key, const JsonNode& value,
                                const TimeSource& time = TimeSource::system()) {
        return fromSnapshotJson(value, key, time);
    }

    std::optional<qint64> id() const { return data().id; }
    const std::optional<QString>& key() const { return data().key; }
    MessageType type() const { return data().type; }
    std::optional<MessageSubType> subType() const { return data().subType; }
    const QString& sender() const { return data().sender; }
    std::optional<qint64> sentAt() const { return data().sentAt; }
    MessageStatus status() const { return data().status; }
    const std::optional<QString>& text() const { return data().text; }
    const std::optional<QString>& preview() const { return data().preview; }
    const std::optional<QString>& url() const { return data().url; }
    const std::optional<QString>& target() const { return data().target; }
    const std::optional<QString>& filename() const { return data().filename; }
    const std::optional<QString>& icon() const { return data().icon; }
    std::optional<qint64> size() const { return data().size; }
    std::optional<bool> autoInvitation() const { return data().autoInvitation; }
    const std::optional<OrderedMap<QString, QString>>& attributes() const {
        return data().attributes;
    }
};

}  // namespace fire
