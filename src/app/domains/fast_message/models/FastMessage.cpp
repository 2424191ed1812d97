/*
 * Copies a realtime quick reply field by field into the REST record. userId is not filled here, so
 * it stays an empty optional in the result.
 */
#include "domains/fast_message/models/FastMessage.h"

#include "core/infrastructure/firebase/models/FireFastMessage.h"

namespace api {

FastMessage FastMessage::fromFireMessage(const fire::FireFastMessage& fireMessage) {
    Data data;
    data.id = fireMessage.key();
    data.siteId = fireMessage.siteId();
    data.accountId = fireMessage.accountId();
    data.type = fireMessage.type() == FastMessageType::user ? 1 : 0;
    data.message = fireMessage.text();
    return FastMessage(std::move(data));
}

}  // namespace api
