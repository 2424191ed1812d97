/*
 * Maps the service configuration's JSON onto a record with a single value.
 */
#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct ConfigData {
    // Read from `chat_server_url` through a required reader, so no fallback address is supplied
    // here; it is empty only in default-built data or when the text itself is empty.
    QString chatServerUrl;
};

// The service configuration: the chat server's address for the socket connection.
class PARLORA_APP_EXPORT Config : public Record<Config, ConfigData> {
public:
    using Data = ConfigData;
    static constexpr const char* kName = "Config";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("chatServerUrl", "chat_server_url", &Data::chatServerUrl, required<asText>),
        };
    }

    using Record::Record;

    const QString& chatServerUrl() const { return data().chatServerUrl; }
};

}  // namespace api
