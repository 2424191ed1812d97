/*
 * Reads the users and widgets of a history page; users must be present, widgets may be missing.
 */
#include "domains/chat/models/responses/HistoryListResponse.h"

#include "domains/chat/models/responses/ResponseReaders.h"

namespace api {

OrderedMap<QString, fire::User> HistoryListResponse::readUsers(const FieldInput& in) {
    return response_readers::userMap(in);
}

QList<ChatWidget> HistoryListResponse::readWidgets(const FieldInput& in) {
    // Only a missing value gives the empty list; a present one goes to asRecordList.
    if (in.isMissing())
        return {};
    return readers::asRecordList<ChatWidget>(in);
}

}  // namespace api
