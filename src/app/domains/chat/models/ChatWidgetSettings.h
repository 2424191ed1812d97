#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct ChatWidgetSettingsData {
    QString messageSound = QStringLiteral("message_sound");
};

// The settings of one widget that the application uses: the sound for its messages, or
// "disabled" for none.
class PARLORA_APP_EXPORT ChatWidgetSettings
    : public Record<ChatWidgetSettings, ChatWidgetSettingsData> {
public:
    using Data = ChatWidgetSettingsData;
    static constexpr const char* kName = "ChatWidgetSettings";

    static QString messageSoundFromJson(const FieldInput& in) {
        return in.isMissing() ? Data().messageSound : readers::asText(in);
    }

    static constexpr auto fields() {
        using record_ops::field;
        return std::tuple{
            field("messageSound", "message_sound", &Data::messageSound, messageSoundFromJson),
        };
    }

    using Record::Record;

    const QString& messageSound() const { return data().messageSound; }
};

}  // namespace api
