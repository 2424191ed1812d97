#pragma once

#include <QString>

// The options that identify the application to the cloud platform (push messaging and the
// realtime database). They come from the configuration file or an asset, never from the code.
struct CloudOptions {
    QString apiKey;
    QString projectId;
    QString appId;
    QString messagingSenderId;
    QString databaseUrl;

    bool operator==(const CloudOptions&) const = default;
};
