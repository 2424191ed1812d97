/*
 * Turns the filter fields, as JSON, into the query text that the lead call sends.
 */
#include "domains/chat/models/requests/LeadListRequest.h"

#include "core/http/QueryString.h"

namespace api {

QString LeadListRequest::toFilterQuery() const {
    return encodeFilterQuery(toJson());
}

}  // namespace api
