/*
 * Holds the database client's cloud options and shares one permanent instance through the
 * registry. The options can come from a JSON file in which each field falls back on its own to a
 * value that the caller supplies.
 */
#include "core/infrastructure/firebase/client/CloudApp.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "core/registry/Registry.h"

CloudApp::CloudApp(CloudOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

CloudApp* CloudApp::defaultApp() {
    return Registry::instance().find<CloudApp>();
}

CloudApp* CloudApp::initializeApp(CloudOptions options) {
    return Registry::instance().findOrCreate<CloudApp>(
        [&] { return new CloudApp(std::move(options)); }, {}, /*permanent=*/true);
}

CloudOptions CloudApp::readOptions(const QString& path, const CloudOptions& fallback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cloud options: cannot read " + path.toStdString());
    // With exceptions off, unreadable text parses to a discarded value, which is no object either,
    // so one check covers both cases.
    const auto document = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object())
        throw std::runtime_error("cloud options: " + path.toStdString() + " is not a JSON object");

    const auto text = [&](const char* key, const QString& otherwise) {
        const auto it = document.find(key);
        if (it == document.end() || !it->is_string() || it->get<std::string>().empty())
            return otherwise;
        return QString::fromStdString(it->get<std::string>());
    };
    // Filled by position: the order must match the fields of CloudOptions, since swapped strings
    // would still compile.
    return CloudOptions{
        text("apiKey", fallback.apiKey),
        text("projectId", fallback.projectId),
        text("appId", fallback.appId),
        text("messagingSenderId", fallback.messagingSenderId),
        text("databaseURL", fallback.databaseUrl),
    };
}
