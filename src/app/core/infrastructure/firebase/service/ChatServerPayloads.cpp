#include "core/infrastructure/firebase/service/ChatServerPayloads.h"

#include <array>

#include "core/util/records/RecordError.h"

namespace chat_server {

namespace {

// The fields that "chat.updated" may change; everything else of the stored chat is kept.
constexpr std::array<const char*, 8> kMergedChatFields{
    "status",           "operators",   "lastMessage",    "startedAt",
    "noAnswerRequired", "unreadCount", "visitorBlocked", "messagesCount"};

}  // namespace

std::optional<fire::FireChat> mergeChatUpdate(const fire::FireChat& stored, const Json& payload,
                                              const TimeSource& time) {
    if (!payload.is_object())
        return std::nullopt;
    Json merged = stored.toJson();
    for (const char* field : kMergedChatFields) {
        const auto it = payload.find(field);
        if (it != payload.end())
            merged[field] = *it;
    }
    try {
        // The record's own readers decide what each field accepts.
        return fire::FireChat::fromJson(merged, time);
    } catch (const RecordError&) {
        return std::nullopt;
    }
}

fire::FireChat applyTyping(const fire::FireChat& chat, const QString& userKey,
                           const std::optional<QString>& type, const QString& message) {
    if (!type && !chat.userActivity())
        return chat;
    OrderedMap<QString, QString> text = chat.userText().value_or(OrderedMap<QString, QString>());
    OrderedMap<QString, QString> activity =
        chat.userActivity().value_or(OrderedMap<QString, QString>());
    if (type) {
        text.insert(userKey, message);
        activity.insert(userKey, *type);
    } else {
        text.remove(userKey);
        activity.remove(userKey);
    }
    return chat.copyWith([&](fire::FireChatData& data) {
        data.userText = std::move(text);
        data.userActivity = std::move(activity);
    });
}

fire::Visitor mergeVisitorUpdate(const fire::Visitor& stored, const Json& payload,
                                 const TimeSource& time) {
    Json merged = stored.toJson();
    for (const auto& [key, value] : payload.items()) merged[key] = value;
    return fire::Visitor::fromJson(merged, time);
}

OrderedMap<QString, QString> textValues(const Json& map) {
    OrderedMap<QString, QString> out;
    if (!map.is_object())
        return out;
    for (const auto& [key, value] : map.items())
        out.insert(QString::fromStdString(key), asKeyText(value));
    return out;
}

QString asKeyText(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace chat_server
