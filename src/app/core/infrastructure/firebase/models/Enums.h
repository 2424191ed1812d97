#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

#include "core/util/records/EnumTraits.h"

// The closed enumerations of the live records. Values are named exactly as their wire names
// and listed in declaration order; records write them by wire name and read them through the
// matchers below or the readers of the records.

enum class ChatStatus { work, lost, ended, auto_ended };
enum class MessageType { text, joined, left, invitation, file, image, audio, system, crm };
enum class MessageSubType {
    introduction,
    rating,
    auto_end,
    close_chat,
    close_lost_chat,
    not_require_answer,
    close_window,
    open_window,
    start_download,
    auto_reply,
    visitor_blocked,
    visitor_unblocked,
    pay_link,
    text
};
enum class MessageStatus { sent, delivered, read };
enum class UserRole { operator_, robot, visitor };
enum class FastMessageType { site, account, user };

template <>
struct EnumTraits<ChatStatus> {
    static constexpr std::string_view name = "ChatStatus";
    static constexpr std::array<std::string_view, 4> wireNames{"work", "lost", "ended",
                                                               "auto_ended"};
};

template <>
struct EnumTraits<MessageType> {
    static constexpr std::string_view name = "MessageType";
    static constexpr std::array<std::string_view, 9> wireNames{
        "text", "joined", "left", "invitation", "file", "image", "audio", "system", "crm"};
};

template <>
struct EnumTraits<MessageSubType> {
    static constexpr std::string_view name = "MessageSubType";
    static constexpr std::array<std::string_view, 14> wireNames{
        "introduction",    "rating",
        "auto_end",        "close_chat",
        "close_lost_chat", "not_require_answer",
        "close_window",    "open_window",
        "start_download",  "auto_reply",
        "visitor_blocked", "visitor_unblocked",
        "pay_link",        "text"};
};

template <>
struct EnumTraits<MessageStatus> {
    static constexpr std::string_view name = "MessageStatus";
    static constexpr std::array<std::string_view, 3> wireNames{"sent", "delivered", "read"};
};

template <>
struct EnumTraits<UserRole> {
    static constexpr std::string_view name = "UserRole";
    static constexpr std::array<std::string_view, 3> wireNames{"operator", "robot", "visitor"};
};

template <>
struct EnumTraits<FastMessageType> {
    static constexpr std::string_view name = "FastMessageType";
    static constexpr std::array<std::string_view, 3> wireNames{"site", "account", "user"};
};

// Name matchers: the first value whose name equals the text lower-cased (not trimmed).
// Nothing when no value matches, except for the message type, which then gives `text`.
inline std::optional<ChatStatus> ChatStatusToEnum(const QString& text) {
    return enumFromName<ChatStatus>(text);
}
inline MessageType MessageTypeToEnum(const QString& text) {
    return enumFromName<MessageType>(text).value_or(MessageType::text);
}
inline std::optional<MessageStatus> MessageStatusToEnum(const QString& text) {
    return enumFromName<MessageStatus>(text);
}
inline std::optional<UserRole> UserRoleToEnum(const QString& text) {
    return enumFromName<UserRole>(text);
}
inline std::optional<FastMessageType> FastMessageTypeToEnum(const QString& text) {
    return enumFromName<FastMessageType>(text);
}
