/*
 * Describes a chat record of the REST API as plain data plus a table that ties each member to its
 * JSON key and reader. ChatData holds the values, fields() drives the conversion through the
 * Record base, and the getters give read-only access. The nested integration data is a record of
 * its own, read through its own table.
 */
#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"
#include "domains/chat/models/ChatIntegrationData.h"

namespace api {

// Plain members belong to fields with a required reader, std::optional ones to fields with an
// optional reader. Change a member's type and its reader together.
struct ChatData {
    qint64 id = 0;
    QString key;
    std::optional<QString> link;
    std::optional<QString> createdAt;
    std::optional<QString> chatIntegrationType;
    std::optional<QString> chatIntegrationName;
    std::optional<qint64> integrationId;
    // The zeros here and above are what a default-constructed chat holds; they do not mean that
    // the server sent 0.
    qint64 siteId = 0;
    qint64 chatWidgetId = 0;
    qint64 visitorId = 0;
    qint64 visitId = 0;
    std::optional<QString> targetId;
    std::optional<QString> integrationUserId;
    // Empty when the chat has no integration data, which differs from integration data that is
    // present but holds no channels.
    std::optional<ChatIntegrationData> integrationData;
};

// A chat as the REST API stores it.
class PARLORA_APP_EXPORT Chat : public Record<Chat, ChatData> {
public:
    using Data = ChatData;
    static constexpr const char* kName = "Chat";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // Each entry gives the field's own name, its JSON key, the member and the reader, in that
        // order. The name is camelCase and the key snake_case, so siteId is looked up as
        // "site_id".
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("key", "key", &Data::key, required<asText>),
            field("link", "link", &Data::link, optional<asText>),
            field("createdAt", "created_at", &Data::createdAt, optional<asText>),
            field("chatIntegrationType", "chat_integration_type", &Data::chatIntegrationType,
                  optional<asText>),
            field("chatIntegrationName", "chat_integration_name", &Data::chatIntegrationName,
                  optional<asText>),
            field("integrationId", "integration_id", &Data::integrationId,
                  optional<asTruncatedInt>),
            field("siteId", "site_id", &Data::siteId, required<asTruncatedInt>),
            field("chatWidgetId", "chat_widget_id", &Data::chatWidgetId, required<asTruncatedInt>),
            field("visitorId", "visitor_id", &Data::visitorId, required<asTruncatedInt>),
            field("visitId", "visit_id", &Data::visitId, required<asTruncatedInt>),
            field("targetId", "target_id", &Data::targetId, optional<asText>),
            field("integrationUserId", "integration_user_id", &Data::integrationUserId,
                  optional<asText>),
            field("integrationData", "integration_data", &Data::integrationData,
                  optional<asRecord<ChatIntegrationData>>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const QString& key() const { return data().key; }
    const std::optional<QString>& link() const { return data().link; }
    const std::optional<QString>& createdAt() const { return data().createdAt; }
    const std::optional<QString>& chatIntegrationType() const { return data().chatIntegrationType; }
    const std::optional<QString>& chatIntegrationName() const { return data().chatIntegrationName; }
    // Returned by value because an optional integer is cheap to copy; the text getters return
    // references into the record's data instead.
    std::optional<qint64> integrationId() const { return data().integrationId; }
    qint64 siteId() const { return data().siteId; }
    qint64 chatWidgetId() const { return data().chatWidgetId; }
    qint64 visitorId() const { return data().visitorId; }
    qint64 visitId() const { return data().visitId; }
    const std::optional<QString>& targetId() const { return data().targetId; }
    const std::optional<QString>& integrationUserId() const { return data().integrationUserId; }
    // Check that it holds a value before asking for the channels.
    const std::optional<ChatIntegrationData>& integrationData() const {
        return data().integrationData;
    }
};

}  // namespace api
