/*
 * Pairs a chat with its visit, both read from one answer body. Each is a nested record under its
 * own key and both are required, so a chat without a visit is rejected, not half filled.
 */
#pragma once

#include "core/util/records/Record.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/Visit.h"

namespace api {

struct ChatInfoResponseData {
    Chat chatInfo;
    Visit visit;
};

// A live chat as the REST API stores it, with the visit it came from.
class PARLORA_APP_EXPORT ChatInfoResponse : public Record<ChatInfoResponse, ChatInfoResponseData> {
public:
    using Data = ChatInfoResponseData;
    static constexpr const char* kName = "ChatInfoResponse";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("chatInfo", "chat_info", &Data::chatInfo, required<asRecord<Chat>>),
            field("visit", "visit", &Data::visit, required<asRecord<Visit>>),
        };
    }

    using Record::Record;

    // The reference points into the record's data, so copy the chat if it must outlive that.
    const Chat& chatInfo() const { return data().chatInfo; }
    const Visit& visit() const { return data().visit; }
};

}  // namespace api
