/*
 * Shared checks for answers that use JSON objects as maps, called by the response records.
 */
#include "domains/chat/models/responses/ResponseReaders.h"

namespace api::response_readers {

OrderedMap<QString, fire::User> userMap(const FieldInput& in) {
    if (in.isMissing() || !in.value().isObject())
        in.failKind(QStringLiteral("an object of users"));
    OrderedMap<QString, fire::User> users;
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        users.insert(textOf(key), readers::asRecord<fire::User>(in.with(value)));
    });
    return users;
}

qint64 integerKey(const FieldInput& in, std::string_view key) {
    const auto parsed = parseInt64(key);
    // The dereference below relies on failFormat not returning. "12" gives 12, while "abc" ends
    // here.
    if (!parsed)
        in.failFormat(QStringLiteral("keys that are decimal integers"));
    return *parsed;
}

}  // namespace api::response_readers
