#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace api {

struct ChatConnectResponseData {
    bool success = false;
    std::optional<QString> info;
};

// The answer to the first operator's connection to a chat: whether it may join, and a notice
// (or the reason it may not).
class PARLORA_APP_EXPORT ChatConnectResponse
    : public Record<ChatConnectResponse, ChatConnectResponseData> {
public:
    using Data = ChatConnectResponseData;
    static constexpr const char* kName = "ChatConnectResponse";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("success", "success", &Data::success, required<asBool>),
            field("info", "info", &Data::info, optional<asText>),
        };
    }

    using Record::Record;

    bool success() const { return data().success; }
    const std::optional<QString>& info() const { return data().info; }
};

}  // namespace api
