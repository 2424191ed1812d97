#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include "core/Export.h"

class JsonNode;
class ParsedJson;

// An answer of a server, whatever its status.
struct HttpAnswer {
    int status = 0;
    // The reason phrase; absent when the answer has none.
    std::optional<QString> statusText;
    QByteArray contentType;
    // Decoded as JSON when the answer declares a JSON content type (null when empty), else the
    // text as a JSON string.
    nlohmann::ordered_json body;
    // The body was larger than the client accepts: it was not read and `body` is null.
    bool bodyRefused = false;
    // A successful JSON answer to a request that keeps its body parsed (the large answers:
    // history, leads): the parsed text, which records read straight from; `body` stays null.
    std::shared_ptr<const ParsedJson> document;

    // The body to read records from: the kept parsed text, else `body`.
    PARLORA_APP_EXPORT JsonNode bodyNode() const;

    bool isSuccessStatus() const { return status >= 200 && status <= 299; }
};
