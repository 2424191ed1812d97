/*
 * Describes a lead as the REST API returns it: the contact details, the message and the visit it
 * came from. OfflineMessageData stores the values, fields() maps each one to a JSON key and a
 * reader, and the getters expose them unchanged. Only the id and the form type are required;
 * everything else may be absent.
 */
#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace api {

struct OfflineMessageData {
    qint64 id = 0;
    // Plain text, not an enum, so a form type unknown to the application is still kept as it was
    // sent.
    QString typeForm;
    // From here on each member is optional, so a caller must handle a lead without a name, a phone
    // or even a message.
    std::optional<QString> name;
    std::optional<QString> chatWidgetName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> visitIp;
    std::optional<QString> ipPlace;
    std::optional<QString> url;
    std::optional<QString> referrer;
    std::optional<QString> referrerHost;
    // Kept as the text the server sent; no date is parsed here, so a caller that sorts or formats
    // it has to do that itself.
    std::optional<QString> createdAt;
    std::optional<QString> message;
    // The time of the visit, separate from createdAt, which belongs to the lead itself.
    std::optional<QString> vistiCreatedAt;
    std::optional<QString> visitorName;
};

// A lead: a message that a visitor left through a site form.
class PARLORA_APP_EXPORT OfflineMessage : public Record<OfflineMessage, OfflineMessageData> {
public:
    using Data = OfflineMessageData;
    static constexpr const char* kName = "OfflineMessage";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // A member's type and its reader must agree: required readers fill plain members, optional
        // ones fill std::optional. To add a field, extend the data struct, this table and the
        // getters together.
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("typeForm", "type_form", &Data::typeForm, required<asText>),
            field("name", "name", &Data::name, optional<asText>),
            field("chatWidgetName", "chat_widget_name", &Data::chatWidgetName, optional<asText>),
            field("phone", "phone", &Data::phone, optional<asText>),
            field("email", "email", &Data::email, optional<asText>),
            field("visitIp", "visit_ip", &Data::visitIp, optional<asText>),
            field("ipPlace", "ip_place", &Data::ipPlace, optional<asText>),
            field("url", "url", &Data::url, optional<asText>),
            field("referrer", "referrer", &Data::referrer, optional<asText>),
            field("referrerHost", "referrer_host", &Data::referrerHost, optional<asText>),
            field("createdAt", "created_at", &Data::createdAt, optional<asText>),
            field("message", "message", &Data::message, optional<asText>),
            // The field's name is spelt "visti"; its key is not.
            field("vistiCreatedAt", "visit_created_at", &Data::vistiCreatedAt, optional<asText>),
            field("visitorName", "visitor_name", &Data::visitorName, optional<asText>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const QString& typeForm() const { return data().typeForm; }
    // The optional getters return a reference to the stored optional, so copy the value if it has
    // to outlive the record.
    const std::optional<QString>& name() const { return data().name; }
    const std::optional<QString>& chatWidgetName() const { return data().chatWidgetName; }
    const std::optional<QString>& phone() const { return data().phone; }
    const std::optional<QString>& email() const { return data().email; }
    const std::optional<QString>& visitIp() const { return data().visitIp; }
    const std::optional<QString>& ipPlace() const { return data().ipPlace; }
    const std::optional<QString>& url() const { return data().url; }
    const std::optional<QString>& referrer() const { return data().referrer; }
    const std::optional<QString>& referrerHost() const { return data().referrerHost; }
    const std::optional<QString>& createdAt() const { return data().createdAt; }
    const std::optional<QString>& message() const { return data().message; }
    // Shares the spelling of the member and of the field's name, so a rename has to touch all
    // three places, while the JSON key stays as it is.
    const std::optional<QString>& vistiCreatedAt() const { return data().vistiCreatedAt; }
    const std::optional<QString>& visitorName() const { return data().visitorName; }
};

}  // namespace api
