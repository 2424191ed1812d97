#pragma once

#include <QString>

#include <optional>

#include "core/infrastructure/firebase/models/Enums.h"
#include "core/util/records/ModelHelpers.h"
#include "core/util/records/Record.h"

namespace api {
class FastMessage;
}

namespace fire {

struct FireFastMessageData {
    std::optional<qint64> key;
    std::optional<qint64> accountId;
    std::optional<qint64> userId;
    std::optional<qint64> siteId;
    FastMessageType type = FastMessageType::account;
    QString text;
};

// A quick reply as the realtime source carries it.
class PARLORA_APP_EXPORT FireFastMessage : public Record<FireFastMessage, FireFastMessageData> {
public:
    using Data = FireFastMessageData;
    static constexpr const char* kName = "FireFastMessage";

    // A text names a scope case-insensitively (or the read fails); anything else gives `account`.
    static FastMessageType typeFromJson(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("key", &Data::key, optional<asTruncatedInt>),
            field("accountId", &Data::accountId, optional<asTruncatedInt>),
            field("userId", &Data::userId, intNullableFromJson),
            field("siteId", &Data::siteId, optional<asTruncatedInt>),
            field("type", &Data::type, typeFromJson),
            field("text", &Data::text, required<asText>),
        };
    }

    using Record::Record;

    // From a realtime-database child record: "key" becomes the record's key read as an integer
    // (the empty key gives 0, a key that is no integer fails).
    static FireFastMessage fromSnapshot(const QString& key, const Json& value,
                                        const TimeSource& time = TimeSource::system());
    // From the REST API's quick reply: type 1 is the operator's own, else a site id makes it a
    // site reply, else an account reply.
    static FireFastMessage fromFastMessage(const api::FastMessage& fastMessage);

    std::optional<qint64> key() const { return data().key; }
    std::optional<qint64> accountId() const { return data().accountId; }
    std::optional<qint64> userId() const { return data().userId; }
    std::optional<qint64> siteId() const { return data().siteId; }
    FastMessageType type() const { return data().type; }
    const QString& text() const { return data().text; }
};

}  // namespace fire
