/*
 * Describes a request body with a single number, the id of the chat to continue, sent under the
 * key "chat_id".
 */
#pragma once

#include "core/util/records/Record.h"

namespace api {

struct CreateIntegrationChatRequestData {
    // The 0 is only the default; set the real id before sending.
    qint64 chatId = 0;
};

// Continues an archived messenger chat as a new live chat.
class PARLORA_APP_EXPORT CreateIntegrationChatRequest
    : public Record<CreateIntegrationChatRequest, CreateIntegrationChatRequestData> {
public:
    using Data = CreateIntegrationChatRequestData;
    static constexpr const char* kName = "CreateIntegrationChatRequest";

    static constexpr auto fields() {
        using record_ops::field;
        // No reader is given here, unlike in the records read from API answers.
        return std::tuple{field("chatId", "chat_id", &Data::chatId)};
    }

    using Record::Record;

    qint64 chatId() const { return data().chatId; }
};

}  // namespace api
