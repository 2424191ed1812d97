#pragma once

#include <QList>
#include <QString>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"
#include "domains/chat/models/ChatWidget.h"

namespace api {

struct HistoryListResponseData {
    Json chatStat;
    QList<fire::FireChat> chats;
    OrderedMap<QString, fire::User> users;
    QList<ChatWidget> chatWidgets;
};

// One page of finished chats with the counters of the whole history, the operators the chats
// name and the account's widgets.
class PARLORA_APP_EXPORT HistoryListResponse
    : public Record<HistoryListResponse, HistoryListResponseData> {
public:
    using Data = HistoryListResponseData;
    static constexpr const char* kName = "HistoryListResponse";

    static OrderedMap<QString, fire::User> readUsers(const FieldInput& in);
    // Absent or null gives none.
    static QList<ChatWidget> readWidgets(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("chatStat", "chat_stat", &Data::chatStat, required<asObject>),
            field("chats", "chats", &Data::chats, required<asRecordList<fire::FireChat>>),
            field("users", "users", &Data::users, &readUsers),
            field("chatWidgets", "chat_widgets", &Data::chatWidgets, &readWidgets),
        };
    }

    using Record::Record;

    // Counters such as "all", "completed" and "lost".
    const Json& chatStat() const { return data().chatStat; }
    const QList<fire::FireChat>& chats() const { return data().chats; }
    const OrderedMap<QString, fire::User>& users() const { return data().users; }
    const QList<ChatWidget>& chatWidgets() const { return data().chatWidgets; }
};

}  // namespace api
