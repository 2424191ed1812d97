/*
 * Holds the page, search text and period of a lead search and gives them out as one query. The
 * fields table ties each member to its JSON name, toJson works from the record, and toFilterQuery
 * encodes that JSON.
 */
#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace api {

struct LeadListRequestData {
    qint64 offset = 0;
    qint64 limit = 0;
    // Unset is distinct from an empty string, here and in the three date members.
    std::optional<QString> text;
    std::optional<QString> dateType;
    std::optional<QString> dateStart;
    std::optional<QString> dateEnd;
};

// The filter of the lead list: a page, the search text and the period.
class PARLORA_APP_EXPORT LeadListRequest : public Record<LeadListRequest, LeadListRequestData> {
public:
    using Data = LeadListRequestData;
    static constexpr const char* kName = "LeadListRequest";

    static constexpr auto fields() {
        using record_ops::field;
        // Each entry gives the member's name, its JSON key and its place in Data; the names differ
        // for the dates, as in dateType and "date_type".
        return std::tuple{
            field("offset", "offset", &Data::offset),
            field("limit", "limit", &Data::limit),
            field("text", "text", &Data::text),
            field("dateType", "date_type", &Data::dateType),
            field("dateStart", "date_start", &Data::dateStart),
            field("dateEnd", "date_end", &Data::dateEnd),
        };
    }

    using Record::Record;

    // The "filter" query of the lead list and its export.
    QString toFilterQuery() const;

    qint64 offset() const { return data().offset; }
    qint64 limit() const { return data().limit; }
    const std::optional<QString>& text() const { return data().text; }
    const std::optional<QString>& dateType() const { return data().dateType; }
    const std::optional<QString>& dateStart() const { return data().dateStart; }
    const std::optional<QString>& dateEnd() const { return data().dateEnd; }
};

}  // namespace api
