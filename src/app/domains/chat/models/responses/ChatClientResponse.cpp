/*
 * Reads the parts of the client set-up that need more than a stock reader: two maps keyed by
 * widget id and a list of ids. Widgets and ids reject a wrong kind of value, while settings fall
 * back to an empty map.
 */
#include "domains/chat/models/responses/ChatClientResponse.h"

#include "domains/chat/models/responses/ResponseReaders.h"

namespace api {

OrderedMap<qint64, ChatWidget> ChatClientResponse::readWidgets(const FieldInput& in) {
    OrderedMap<qint64, ChatWidget> widgets;
    // This test comes before the object check, which would reject a list. Even a list with
    // elements gives no widgets.
    if (!in.isMissing() && in.value().isList())
        return widgets;
    if (in.isMissing() || !in.value().isObject())
        in.failKind(QStringLiteral("an object of widgets"));
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        widgets.insert(response_readers::integerKey(in, key),
                       readers::asRecord<ChatWidget>(in.with(value)));
    });
    return widgets;
}

OrderedMap<qint64, ChatWidgetSettings> ChatClientResponse::readSettings(const FieldInput& in) {
    OrderedMap<qint64, ChatWidgetSettings> settings;
    if (in.isMissing() || !in.value().isObject())
        return settings;
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        // An empty key is no decimal integer, so it has to be dropped before integerKey rejects
        // the whole map.
        if (key.empty())
            return;
        settings.insert(response_readers::integerKey(in, key),
                        readers::asRecord<ChatWidgetSettings>(in.with(value)));
    });
    return settings;
}

QList<qint64> ChatClientResponse::readIds(const FieldInput& in) {
    if (in.isMissing() || !in.value().isList())
        in.failKind(QStringLiteral("a list of numbers"));
    QList<qint64> ids;
    in.value().forEachElement(
        [&](const JsonNode& element) { ids.append(readers::asTruncatedInt(in.with(element))); });
    return ids;
}

}  // namespace api
