#pragma once

#include <QString>

#include <optional>

#include "core/infrastructure/firebase/models/Enums.h"
#include "core/util/records/Record.h"

namespace fire {

// Laid out by size rather than in field order, so that no member leaves a gap.
struct LastMessageData {
    std::optional<QString> key;
    std::optional<QString> text;
    QString sender;
    qint64 sentAt = 0;
    // An invitation's alone.
    RareOptional<QString> target;
    MessageStatus status = MessageStatus::sent;
    MessageType type = MessageType::text;
};

// The copy of a live chat's newest message that the chat record carries.
class PARLORA_APP_EXPORT LastMessage : public Record<LastMessage, LastMessageData> {
public:
    using Data = LastMessageData;
    static constexpr const char* kName = "LastMessage";

    // A number gives its integer part; anything else, absent included, gives the current time.
    static qint64 sentAtFromJson(const FieldInput& in);
    // A text names a status case-insensitively (or the read fails); anything else gives `sent`.
    static MessageStatus statusFromJson(const FieldInput& in);
    // A text names a type case-insensitively, an unknown one gives `text`; so does anything else.
    static MessageType typeFromJson(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("key", &Data::key, optional<asUniqueText>),
            field("sender", &Data::sender, required<asText>),
            field("sentAt", &Data::sentAt, sentAtFromJson),
            field("status", &Data::status, statusFromJson),
            field("text", &Data::text, optional<asText>),
            field("target", &Data::target, optional<asText>),
            field("type", &Data::type, typeFromJson),
        };
    }

    using Record::Record;

    const std::optional<QString>& key() const { return data().key; }
    const QString& sender() const { return data().sender; }
    qint64 sentAt() const { return data().sentAt; }
    MessageStatus status() const { return data().status; }
    const std::optional<QString>& text() const { return data().text; }
    const RareOptional<QString>& target() const { return data().target; }
    MessageType type() const { return data().type; }
};

}  // namespace fire
