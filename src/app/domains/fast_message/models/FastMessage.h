#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace fire {
class FireFastMessage;
}

namespace api {

struct FastMessageData {
    std::optional<qint64> id;
    std::optional<qint64> siteId;
    std::optional<qint64> userId;
    std::optional<qint64> accountId;
    qint64 type = 0;
    QString message;
};

// A quick reply as the REST API stores it; its writer is the body of the create and update
// calls. `type` is 0 for a reply shared by the account or a site, 1 for the operator's own.
class PARLORA_APP_EXPORT FastMessage : public Record<FastMessage, FastMessageData> {
public:
    using Data = FastMessageData;
    static constexpr const char* kName = "FastMessage";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("id", "id", &Data::id, optional<asTruncatedInt>),
            field("siteId", "site_id", &Data::siteId, optional<asTruncatedInt>),
            field("userId", "user_id", &Data::userId, optional<asTruncatedInt>),
            field("accountId", "account_id", &Data::accountId, optional<asTruncatedInt>),
            field("type", "type", &Data::type, required<asTruncatedInt>),
            field("message", "message", &Data::message, required<asText>),
        };
    }

    using Record::Record;

    // From the realtime quick reply: its key becomes the id, `user` scope becomes type 1.
    static FastMessage fromFireMessage(const fire::FireFastMessage& fireMessage);

    std::optional<qint64> id() const { return data().id; }
    std::optional<qint64> siteId() const { return data().siteId; }
    std::optional<qint64> userId() const { return data().userId; }
    std::optional<qint64> accountId() const { return data().accountId; }
    qint64 type() const { return data().type; }
    const QString& message() const { return data().message; }
};

}  // namespace api
