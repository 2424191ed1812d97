#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

struct PushMessageData {
    QString chatId;
    QString type;
};

// The marker of a pushed message that asked to open the application: made from the push's data
// only when it holds "chatId" and "type", both texts.
class PARLORA_APP_EXPORT PushMessage : public Record<PushMessage, PushMessageData> {
public:
    using Data = PushMessageData;
    static constexpr const char* kName = "PushMessage";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("chatId", &Data::chatId, required<asText>),
            field("type", &Data::type, required<asText>),
        };
    }

    using Record::Record;

    // The marker of a push's data, or nothing when either key is missing or not a text.
    static std::optional<PushMessage> fromPushData(const Json& data) {
        const auto isText = [&](const char* key) {
            const auto found = data.find(key);
            return found != data.end() && found->is_string();
        };
        if (!data.is_object() || !isText("chatId") || !isText("type"))
            return std::nullopt;
        return fromJson(data);
    }

    const QString& chatId() const { return data().chatId; }
    const QString& type() const { return data().type; }
};
