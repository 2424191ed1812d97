/*
 * Builds quick replies from two sources, a database child and the REST model, so that both end up
 * as the same record.
 */
#include "core/infrastructure/firebase/models/FireFastMessage.h"

#include "domains/fast_message/models/FastMessage.h"

namespace fire {

FastMessageType FireFastMessage::typeFromJson(const FieldInput& in) {
    return readers::lenientEnum<FastMessageType, FastMessageType::account>(in);
}

FireFastMessage FireFastMessage::fromSnapshot(const QString& key, const Json& value,
                                              const TimeSource& time) {
    // The key is converted before the record is read, so the key "42" goes in as the number 42.
    const Json keyText = key.toStdString();
    const ReadContext context{time};
    const qint64 id = intFromJson(FieldInput(&keyText, kName, "key", context));
    return fromSnapshotJson(value, Json(id), time);
}

FireFastMessage FireFastMessage::fromFastMessage(const api::FastMessage& fastMessage) {
    Data data;
    data.key = fastMessage.id();
    data.siteId = fastMessage.siteId();
    data.text = fastMessage.message();
    // Type 1 is tested first and wins over a site id. accountId and userId stay empty on this
    // path.
    if (fastMessage.type() == 1)
        data.type = FastMessageType::user;
    else
        data.type = fastMessage.siteId() ? FastMessageType::site : FastMessageType::account;
    return FireFastMessage(std::move(data));
}

}  // namespace fire
