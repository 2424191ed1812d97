/*
 * Reads the channel map of a messenger integration member by member, building one
 * IntegrationChannel from each JSON value and keying it by the member's name.
 */
#include "domains/chat/models/ChatIntegrationData.h"

namespace api {

OrderedMap<QString, IntegrationChannel> ChatIntegrationData::channelsFromJson(
    const FieldInput& in) {
    OrderedMap<QString, IntegrationChannel> result;
    if (!in.raw() || !in.raw()->isObject())
        return result;
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        result.insert(textOf(key), readers::asRecord<IntegrationChannel>(in.with(value)));
    });
    return result;
}

}  // namespace api
