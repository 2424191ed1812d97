/*
 * Gathers all that is shown of one archived chat from a single answer. The chat comes in two
 * forms, a realtime record and a REST record, beside its users, messages and visit. The fields
 * table sends the nested records through stock required readers, and the users and messages
 * through the two static readers, which do their own checks for a missing value.
 */
#pragma once

#include <QList>
#include <QString>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/Visit.h"

namespace api {

struct HistoryShowResponseData {
    // The realtime form of the chat, under "chat"; chatInfo below is the REST form, under
    // "chat_info". They are different types and neither is filled from the other.
    fire::FireChat chat;
    Chat chatInfo;
    OrderedMap<QString, fire::User> users;
    QList<fire::Message> chatMessages;
    Visit visit;
};

// One archived chat with its messages, operators and visit.
class PARLORA_APP_EXPORT HistoryShowResponse
    : public Record<HistoryShowResponse, HistoryShowResponseData> {
public:
    using Data = HistoryShowResponseData;
    static constexpr const char* kName = "HistoryShowResponse";

    static OrderedMap<QString, fire::User> readUsers(const FieldInput& in);
    // A required list whose objects holding "type" are messages; other elements are skipped.
    static QList<fire::Message> readMessages(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("chat", "chat", &Data::chat, required<asRecord<fire::FireChat>>),
            field("chatInfo", "chat_info", &Data::chatInfo, required<asRecord<Chat>>),
            field("users", "users", &Data::users, &readUsers),
            field("chatMessages", "chat_messages", &Data::chatMessages, &readMessages),
            field("visit", "visit", &Data::visit, required<asRecord<Visit>>),
        };
    }

    using Record::Record;

    const fire::FireChat& chat() const { return data().chat; }
    const Chat& chatInfo() const { return data().chatInfo; }
    const OrderedMap<QString, fire::User>& users() const { return data().users; }
    // May be shorter than the list in the answer, since readMessages skips elements.
    const QList<fire::Message>& chatMessages() const { return data().chatMessages; }
    const Visit& visit() const { return data().visit; }
};

}  // namespace api
