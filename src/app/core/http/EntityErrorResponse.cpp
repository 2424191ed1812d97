/*
 * Reads rejected fields and their messages from JSON, writes them back, looks them up, and renders
 * and hashes them. The methods share one distinction: no map at all is not the same as a map
 * without fields. fromJson checks each level before it descends and throws at the first mismatch,
 * so a half-read response never reaches the caller.
 */
#include "core/http/EntityErrorResponse.h"

#include <QHash>

#include "core/util/records/JsonReader.h"
#include "core/util/records/RecordError.h"

EntityErrorResponse EntityErrorResponse::fromJson(const nlohmann::ordered_json& json) {
    const QString record = QStringLiteral("EntityErrorResponse");
    const QString listOfTexts = QStringLiteral("a list of texts");
    if (!json.is_object())
        throw RecordError(record, {}, QStringLiteral("an object"), jsonKindName(&json));
    const auto found = json.find("errors");
    // The end() test must come first, since an iterator at the end may not be dereferenced.
    if (found == json.end() || found->is_null())
        return EntityErrorResponse();
    if (!found->is_object()) {
        throw RecordError(record, QStringLiteral("errors"), QStringLiteral("an object"),
                          jsonKindName(&*found));
    }
    Errors errors;
    for (const auto& [field, messages] : found->items()) {
        // Names the offending entry in the error, e.g. "errors.email" for the field "email".
        const QString where = QStringLiteral("errors.") + QString::fromStdString(field);
        if (!messages.is_array())
            throw RecordError(record, where, listOfTexts, jsonKindName(&messages));
        QStringList texts;
        for (const auto& message : messages) {
            if (!message.is_string())
                throw RecordError(record, where, listOfTexts, jsonKindName(&message));
            texts.append(QString::fromStdString(message.get<std::string>()));
        }
        // An empty message array still adds its field, with no texts.
        errors.append({QString::fromStdString(field), texts});
    }
    return EntityErrorResponse(std::move(errors));
}

nlohmann::ordered_json EntityErrorResponse::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Written as null and not as {}, so that fromJson gives no map again.
    if (!m_errors) {
        json["errors"] = nullptr;
        return json;
    }
    auto& errors = json["errors"] = nlohmann::ordered_json::object();
    for (const auto& [field, messages] : *m_errors) {
        // ordered_json stores members in a vector, so adding a field can move earlier ones; `list`
        // is therefore used only until the next field is added. A field listed twice keeps its
        // later messages.
        auto& list = errors[field.toStdString()] = nlohmann::ordered_json::array();
        for (const auto& message : messages) list.push_back(message.toStdString());
    }
    return json;
}

QStringList EntityErrorResponse::messagesOf(const QString& field) const {
    if (m_errors) {
        // The first entry of that name wins. An empty result does not tell an unknown field from
        // one without messages.
        for (const auto& [name, messages] : *m_errors) {
            if (name == field)
                return messages;
        }
    }
    return {};
}

QString EntityErrorResponse::toString() const {
    if (!m_errors)
        return QStringLiteral("EntityErrorResponse(errors: null)");
    QStringList entries;
    for (const auto& [field, messages] : *m_errors)
        entries.append(field + QStringLiteral(": [") + messages.join(QStringLiteral(", ")) + u']');
    return QStringLiteral("EntityErrorResponse(errors: {") + entries.join(QStringLiteral(", ")) +
           QStringLiteral("})");
}

size_t qHash(const EntityErrorResponse& response, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, QStringLiteral("EntityErrorResponse"));
    // Mixed in so that no map and an empty map, which compare unequal, also feed the hash
    // differently.
    seed = combine(seed, response.errors().has_value());
    if (response.errors()) {
        for (const auto& [field, messages] : *response.errors()) {
            seed = combine(seed, field);
            for (const auto& message : messages) seed = combine(seed, message);
        }
    }
    return seed;
}
