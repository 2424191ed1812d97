#include "domains/chat/models/responses/ChatClientResponse.h"

#include "domains/chat/models/responses/ResponseReaders.h"

namespace api {

OrderedMap<qint64, ChatWidget> ChatClientResponse::readWidgets(const FieldInput& in) {
    OrderedMap<qint64, ChatWidget> widgets;
    if (!in.isMissing() && in.json().is_array())
        return widgets;
    if (in.isMissing() || !in.json().is_object())
        in.failKind(QStringLiteral("an object of widgets"));
    for (const auto& [key, value] : in.json().items()) {
        widgets.insert(response_readers::integerKey(in, key),
                       readers::asRecord<ChatWidget>(in.with(value)));
    }
    return widgets;
}

OrderedMap<qint64, ChatWidgetSettings> ChatClientResponse::readSettings(const FieldInput& in) {
    OrderedMap<qint64, ChatWidgetSettings> settings;
    if (in.isMissing() || !in.json().is_object())
        return settings;
    for (const auto& [key, value] : in.json().items()) {
        if (key.empty())
            continue;
        settings.insert(response_readers::integerKey(in, key),
                        readers::asRecord<ChatWidgetSettings>(in.with(value)));
    }
    return settings;
}

QList<qint64> ChatClientResponse::readIds(const FieldInput& in) {
    if (in.isMissing() || !in.json().is_array())
        in.failKind(QStringLiteral("a list of numbers"));
    QList<qint64> ids;
    for (const auto& element : in.json()) ids.append(readers::asTruncatedInt(in.with(element)));
    return ids;
}

}  // namespace api
