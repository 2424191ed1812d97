#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct ChatWidgetData {
    qint64 id = 0;
    QString name;
    QString site;
    qint64 isEnabled = 0;
    qint64 onlineVisitorsEnabled = 0;
};

// One embeddable chat of a customer's site.
class PARLORA_APP_EXPORT ChatWidget : public Record<ChatWidget, ChatWidgetData> {
public:
    using Data = ChatWidgetData;
    static constexpr const char* kName = "ChatWidget";

    // An integer or a text of digits (the empty text gives 0); absent or null gives 0 too, so
    // one null in the client set-up does not fail the whole answer.
    static qint64 onlineVisitorsEnabledFromJson(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("name", "name", &Data::name, textOrEmpty),
            field("site", "site", &Data::site, required<asText>),
            field("isEnabled", "is_enabled", &Data::isEnabled,
                  orDefault<asTruncatedInt, qint64(0)>),
            field("onlineVisitorsEnabled", "online_visitors_enabled", &Data::onlineVisitorsEnabled,
                  onlineVisitorsEnabledFromJson),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const QString& name() const { return data().name; }
    const QString& site() const { return data().site; }
    qint64 isEnabled() const { return data().isEnabled; }
    qint64 onlineVisitorsEnabled() const { return data().onlineVisitorsEnabled; }
};

}  // namespace api
