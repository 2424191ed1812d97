/*
 * Describes a channel of a messenger integration as three texts read from JSON, with getters over
 * the stored data. ChatIntegrationData builds these records, one for each member of its channel
 * map.
 */
#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct IntegrationChannelData {
    QString targetId;
    QString targetImageUrl;
    QString targetName;
};

// One channel of a messenger integration.
class PARLORA_APP_EXPORT IntegrationChannel
    : public Record<IntegrationChannel, IntegrationChannelData> {
public:
    using Data = IntegrationChannelData;
    static constexpr const char* kName = "IntegrationChannel";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // Each field uses textOrEmpty and a plain QString, so a caller tests for an empty text,
        // not for an absent value.
        return std::tuple{
            field("targetId", "target_id", &Data::targetId, textOrEmpty),
            field("targetImageUrl", "target_image_url", &Data::targetImageUrl, textOrEmpty),
            field("targetName", "target_name", &Data::targetName, textOrEmpty),
        };
    }

    using Record::Record;

    const QString& targetId() const { return data().targetId; }
    const QString& targetImageUrl() const { return data().targetImageUrl; }
    const QString& targetName() const { return data().targetName; }
};

}  // namespace api
