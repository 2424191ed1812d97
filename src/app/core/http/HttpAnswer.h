#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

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

    bool isSuccessStatus() const { return status >= 200 && status <= 299; }
};
