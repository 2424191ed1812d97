#pragma once

#include <QList>

#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/models/ChatWidgetSettings.h"

namespace api {

struct ChatClientResponseData {
    OrderedMap<qint64, ChatWidget> chatWidgets;
    OrderedMap<qint64, ChatWidgetSettings> chatWidgetSettings;
    ChatWidgetSettings defaultSettings;
    QList<qint64> chatWidgetIdsWithIntegrations;
};

// The client set-up: the account's chat widgets and their settings by widget id, and the
// widgets that hand chats to a CRM.
class PARLORA_APP_EXPORT ChatClientResponse
    : public Record<ChatClientResponse, ChatClientResponseData> {
public:
    using Data = ChatClientResponseData;
    static constexpr const char* kName = "ChatClientResponse";

    // An array (what the API sends for none) gives no widgets; otherwise an object whose keys
    // are decimal widget ids.
    static OrderedMap<qint64, ChatWidget> readWidgets(const FieldInput& in);
    // Entries of an object under non-empty keys; anything but an object gives none.
    static OrderedMap<qint64, ChatWidgetSettings> readSettings(const FieldInput& in);
    static QList<qint64> readIds(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("chatWidgets", "chat_widgets", &Data::chatWidgets, &readWidgets),
            field("chatWidgetSettings", "chat_widget_settings", &Data::chatWidgetSettings,
                  &readSettings),
            field("defaultSettings", "default_settings", &Data::defaultSettings,
                  required<asRecord<ChatWidgetSettings>>),
            field("chatWidgetIdsWithIntegrations", "chat_widget_ids_with_integrations",
                  &Data::chatWidgetIdsWithIntegrations, &readIds),
        };
    }

    using Record::Record;

    const OrderedMap<qint64, ChatWidget>& chatWidgets() const { return data().chatWidgets; }
    const OrderedMap<qint64, ChatWidgetSettings>& chatWidgetSettings() const {
        return data().chatWidgetSettings;
    }
    const ChatWidgetSettings& defaultSettings() const { return data().defaultSettings; }
    const QList<qint64>& chatWidgetIdsWithIntegrations() const {
        return data().chatWidgetIdsWithIntegrations;
    }
};

}  // namespace api
