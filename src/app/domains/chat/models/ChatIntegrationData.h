#pragma once

#include <QString>

#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"
#include "domains/chat/models/IntegrationChannel.h"

namespace api {

struct ChatIntegrationDataData {
    OrderedMap<QString, IntegrationChannel> channels;
};

// The channels of a chat's messenger integration, by channel id.
class PARLORA_APP_EXPORT ChatIntegrationData
    : public Record<ChatIntegrationData, ChatIntegrationDataData> {
public:
    using Data = ChatIntegrationDataData;
    static constexpr const char* kName = "ChatIntegrationData";

    // A map of channels; anything else (the API sends [] when there are none) gives no channels.
    static OrderedMap<QString, IntegrationChannel> channelsFromJson(const FieldInput& in);

    static constexpr auto fields() {
        using record_ops::field;
        return std::tuple{field("channels", &Data::channels, channelsFromJson)};
    }

    using Record::Record;

    const OrderedMap<QString, IntegrationChannel>& channels() const { return data().channels; }
};

}  // namespace api
