#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/Export.h"
#include "core/platform/CloudOptions.h"

// The realtime database client's own cloud application: the options by which the client and
// its custom-token sign-in reach the database. Made once per process at the first sign-in and
// kept in the registry; later sign-ins reuse it.
class PARLORA_APP_EXPORT CloudApp final : public QObject {
    Q_OBJECT

public:
    explicit CloudApp(CloudOptions options, QObject* parent = nullptr);

    // The application made earlier in this process, or nullptr when none exists yet.
    static CloudApp* defaultApp();
    // Makes the default application from `options` unless one exists; returns the held one.
    static CloudApp* initializeApp(CloudOptions options);

    // Reads the options document (a JSON object with "apiKey", "projectId", "appId",
    // "messagingSenderId" and "databaseURL"). Throws std::runtime_error when the document is
    // missing or is not a JSON object. A value the document leaves empty or out is taken from
    // `fallback`, so keys stay in the configuration file rather than in a shipped file.
    static CloudOptions readOptions(const QString& path, const CloudOptions& fallback);

    const CloudOptions& options() const { return m_options; }

private:
    CloudOptions m_options;
};
