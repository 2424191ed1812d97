#include "domains/chat/models/responses/HistoryShowResponse.h"

#include "domains/chat/models/responses/ResponseReaders.h"

namespace api {

OrderedMap<QString, fire::User> HistoryShowResponse::readUsers(const FieldInput& in) {
    return response_readers::userMap(in);
}

QList<fire::Message> HistoryShowResponse::readMessages(const FieldInput& in) {
    if (in.isMissing() || !in.json().is_array())
        in.failKind(QStringLiteral("a list of messages"));
    QList<fire::Message> messages;
    for (const auto& element : in.json()) {
        if (element.is_object() && element.contains("type"))
            messages.append(readers::asRecord<fire::Message>(in.with(element)));
    }
    return messages;
}

}  // namespace api
