#include "domains/chat/models/ChatIntegrationData.h"

namespace api {

OrderedMap<QString, IntegrationChannel> ChatIntegrationData::channelsFromJson(
    const FieldInput& in) {
    OrderedMap<QString, IntegrationChannel> result;
    if (!in.raw() || !in.raw()->is_object())
        return result;
    for (const auto& [key, value] : in.json().items())
        result.insert(textOf(key), readers::asRecord<IntegrationChannel>(in.with(value)));
    return result;
}

}  // namespace api
