/*
 * Reads the users and messages of one archived chat, being strict about the containers but lenient
 * about stray list elements.
 */
#include "domains/chat/models/responses/HistoryShowResponse.h"

#include "domains/chat/models/responses/ResponseReaders.h"

namespace api {

OrderedMap<QString, fire::User> HistoryShowResponse::readUsers(const FieldInput& in) {
    return response_readers::userMap(in);
}

QList<fire::Message> HistoryShowResponse::readMessages(const FieldInput& in) {
    if (in.isMissing() || !in.value().isList())
        in.failKind(QStringLiteral("a list of messages"));
    QList<fire::Message> messages;
    in.value().forEachElement([&](const JsonNode& element) {
        // The object check comes first because elements may be of another kind. For example, 5 and
        // {} are both skipped.
        if (element.isObject() && element.find("type"))
            messages.append(readers::asRecord<fire::Message>(in.with(element)));
    });
    return messages;
}

}  // namespace api
