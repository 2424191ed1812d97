/*
 * Builds two query forms of the history filter from the same toJson() result, so both carry the
 * same values.
 */
#include "domains/chat/models/requests/HistoryListRequest.h"

#include "core/http/QueryString.h"

namespace api {

QString HistoryListRequest::toQuery() const {
    return encodeQuery(bracketedParts(QStringLiteral("filter"), toJson(), QStringLiteral("[]")));
}

QString HistoryListRequest::toFilterQuery() const {
    return encodeFilterQuery(toJson());
}

}  // namespace api
