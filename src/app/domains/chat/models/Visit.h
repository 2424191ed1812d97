/*
 * Describes a single site visit as the REST API returns it: where it came from, its campaign tags,
 * contact details and custom parameters. VisitData holds the values and fields() ties each to its
 * JSON key and reader, with the custom parameters read as a list of nested records. The getters
 * hand out the stored values without converting them. The id, the blocked state and the parameter
 * list are required, the rest optional.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/util/records/Record.h"
#include "domains/chat/models/VisitCustomParam.h"

namespace api {

struct VisitData {
    qint64 id = 0;
    std::optional<QString> ipPlace;
    // An integer rather than a bool, and required, so the number reaches callers as it was read.
    qint64 blockedIp = 0;
    std::optional<QString> visitIp;
    // Text, unlike chatQuant below, which is an integer; convert it before comparing or adding the
    // two.
    std::optional<QString> visitQuant;
    std::optional<qint64> chatQuant;
    std::optional<QString> lastUrl;
    std::optional<QString> phone;
    std::optional<QString> email;
    // The five utm members are independent of one another: a link may carry some of these campaign
    // tags and not the others.
    std::optional<QString> utmCampaign;
    std::optional<QString> utmContent;
    std::optional<QString> utmMedium;
    std::optional<QString> utmSource;
    std::optional<QString> utmTerm;
    std::optional<qint64> roistatPromo;
    // A plain list with no absent state: a visit without custom parameters holds an empty list.
    QList<VisitCustomParam> customParams;
    std::optional<QString> referrer;
    std::optional<QString> referrerHost;
    // Stored as text exactly as received, with no time zone or format applied.
    std::optional<QString> createdAt;
    std::optional<QString> vkontakteUrl;
    std::optional<QString> facebookUrl;
};

// One visit of a visitor to a site.
class PARLORA_APP_EXPORT Visit : public Record<Visit, VisitData> {
public:
    using Data = VisitData;
    static constexpr const char* kName = "Visit";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // The first string is the field's name in the application and the second its key in the
        // JSON, so blockedIp is read from "blocked_ip". The reader has to produce the member's
        // type: asText for text, asTruncatedInt for numbers and asRecordList for the nested
        // records.
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("ipPlace", "ip_place", &Data::ipPlace, optional<asText>),
            field("blockedIp", "blocked_ip", &Data::blockedIp, required<asTruncatedInt>),
            field("visitIp", "visit_ip", &Data::visitIp, optional<asText>),
            field("visitQuant", "visit_quant", &Data::visitQuant, optional<asText>),
            field("chatQuant", "chat_quant", &Data::chatQuant, optional<asTruncatedInt>),
            field("lastUrl", "last_url", &Data::lastUrl, optional<asText>),
            field("phone", "phone", &Data::phone, optional<asText>),
            field("email", "email", &Data::email, optional<asText>),
            field("utmCampaign", "utm_campaign", &Data::utmCampaign, optional<asText>),
            field("utmContent", "utm_content", &Data::utmContent, optional<asText>),
            field("utmMedium", "utm_medium", &Data::utmMedium, optional<asText>),
            field("utmSource", "utm_source", &Data::utmSource, optional<asText>),
            field("utmTerm", "utm_term", &Data::utmTerm, optional<asText>),
            field("roistatPromo", "roistat_promo", &Data::roistatPromo, optional<asTruncatedInt>),
            field("customParams", "custom_params", &Data::customParams,
                  required<asRecordList<VisitCustomParam>>),
            field("referrer", "referrer", &Data::referrer, optional<asText>),
            field("referrerHost", "referrer_host", &Data::referrerHost, optional<asText>),
            field("createdAt", "created_at", &Data::createdAt, optional<asText>),
            field("vkontakteUrl", "vkontakte_url", &Data::vkontakteUrl, optional<asText>),
            field("facebookUrl", "facebook_url", &Data::facebookUrl, optional<asText>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const std::optional<QString>& ipPlace() const { return data().ipPlace; }
    // Compare it as a number; there is no separate state for an unknown value.
    qint64 blockedIp() const { return data().blockedIp; }
    const std::optional<QString>& visitIp() const { return data().visitIp; }
    const std::optional<QString>& visitQuant() const { return data().visitQuant; }
    // An empty optional means that no count was given, which is not the same as a count of 0.
    std::optional<qint64> chatQuant() const { return data().chatQuant; }
    const std::optional<QString>& lastUrl() const { return data().lastUrl; }
    const std::optional<QString>& phone() const { return data().phone; }
    const std::optional<QString>& email() const { return data().email; }
    const std::optional<QString>& utmCampaign() const { return data().utmCampaign; }
    const std::optional<QString>& utmContent() const { return data().utmContent; }
    const std::optional<QString>& utmMedium() const { return data().utmMedium; }
    const std::optional<QString>& utmSource() const { return data().utmSource; }
    const std::optional<QString>& utmTerm() const { return data().utmTerm; }
    std::optional<qint64> roistatPromo() const { return data().roistatPromo; }
    // Returns a reference to the stored list, so iterating over it copies no parameters. Take a
    // copy to keep the list longer than the visit.
    const QList<VisitCustomParam>& customParams() const { return data().customParams; }
    const std::optional<QString>& referrer() const { return data().referrer; }
    const std::optional<QString>& referrerHost() const { return data().referrerHost; }
    const std::optional<QString>& createdAt() const { return data().createdAt; }
    const std::optional<QString>& vkontakteUrl() const { return data().vkontakteUrl; }
    const std::optional<QString>& facebookUrl() const { return data().facebookUrl; }
};

}  // namespace api
