#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace api {

struct HistoryListRequestData {
    qint64 offset = 0;
    qint64 limit = 0;
    std::optional<qint64> chatWidgetId;
    std::optional<QString> dateType;
    std::optional<QString> dateStart;
    std::optional<QString> dateEnd;
    QList<qint64> rates;
    QList<qint64> users;
};

// The filter of the chat history: a page (offset, limit) and the chosen widget, period,
// ratings and operators.
class PARLORA_APP_EXPORT HistoryListRequest
    : public Record<HistoryListRequest, HistoryListRequestData> {
public:
    using Data = HistoryListRequestData;
    static constexpr const char* kName = "HistoryListRequest";

    static constexpr auto fields() {
        using record_ops::field;
        return std::tuple{
            field("offset", "offset", &Data::offset),
            field("limit", "limit", &Data::limit),
            field("chatWidgetId", "chat_widget_id", &Data::chatWidgetId),
            field("dateType", "date_type", &Data::dateType),
            field("dateStart", "date_start", &Data::dateStart),
            field("dateEnd", "date_end", &Data::dateEnd),
            field("rates", "rates", &Data::rates),
            field("users", "users", &Data::users),
        };
    }

    using Record::Record;

    // The history list's own query: "filter[<key>]" per field in order, the lists as
    // "filter[rates][]" and "filter[users][]" once per element.
    QString toQuery() const;
    // The "filter" query of the history export.
    QString toFilterQuery() const;

    qint64 offset() const { return data().offset; }
    qint64 limit() const { return data().limit; }
    std::optional<qint64> chatWidgetId() const { return data().chatWidgetId; }
    const std::optional<QString>& dateType() const { return data().dateType; }
    const std::optional<QString>& dateStart() const { return data().dateStart; }
    const std::optional<QString>& dateEnd() const { return data().dateEnd; }
    const QList<qint64>& rates() const { return data().rates; }
    const QList<qint64>& users() const { return data().users; }
};

}  // namespace api
