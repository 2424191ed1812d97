#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

#include "core/Export.h"

// The body of an HTTP 422 answer: each rejected field with its messages, in the order received.
class PARLORA_APP_EXPORT EntityErrorResponse {
public:
    using Errors = QList<std::pair<QString, QStringList>>;

    EntityErrorResponse() = default;
    explicit EntityErrorResponse(std::optional<Errors> errors) : m_errors(std::move(errors)) {}

    // An absent or null "errors" gives no map; otherwise every entry must be a list of texts.
    // Raises RecordError on any other shape.
    static EntityErrorResponse fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    const std::optional<Errors>& errors() const { return m_errors; }
    // The messages of one field; empty when the field was not rejected.
    QStringList messagesOf(const QString& field) const;

    QString toString() const;
    bool operator==(const EntityErrorResponse& other) const = default;

private:
    std::optional<Errors> m_errors;
};

PARLORA_APP_EXPORT size_t qHash(const EntityErrorResponse& response, size_t seed = 0);
