#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "core/Export.h"

// The settings read from the configuration file at start: service addresses, the update feed,
// the crash-report DSN, the analytics key and the cloud options. Nothing here has a built-in
// value: a key that the file does not hold is "not configured" and reads as an empty text.
//
// The file is `$PARLORA_CONFIG` when that is set, else `$XDG_CONFIG_HOME/parlora/parlora.conf`
// (INI). The application's instance lives in the registry; `current()` finds or loads it.
class PARLORA_APP_EXPORT AppConfig final : public QObject {
    Q_OBJECT

public:
    // Keys of the configuration file, "group/name" as QSettings writes them.
    static constexpr const char* kApiBaseUrl = "api/base_url";
    static constexpr const char* kApiSiteUrl = "api/site_url";
    static constexpr const char* kChatServerBaseUrl = "chat_server/base_url";
    static constexpr const char* kCdnBaseUrl = "cdn/base_url";
    static constexpr const char* kUpdatesFeedUrl = "updates/feed_url";
    static constexpr const char* kCrashDsn = "crash/dsn";
    static constexpr const char* kAnalyticsKey = "analytics/key";
    static constexpr const char* kCloudApiKey = "cloud/api_key";
    static constexpr const char* kCloudProjectId = "cloud/project_id";
    static constexpr const char* kCloudAppId = "cloud/app_id";
    static constexpr const char* kCloudMessagingSenderId = "cloud/messaging_sender_id";
    static constexpr const char* kCloudDatabaseUrl = "cloud/database_url";
    // "host:port" of a stand-in for the database's sign-in endpoints (as the platform's
    // emulators serve them); empty for the platform's own.
    static constexpr const char* kCloudAuthEmulatorHost = "cloud/auth_emulator_host";
    // "software" or "gpu"; unset: the software renderer where OpenGL is a software rasteriser.
    static constexpr const char* kGraphicsRenderer = "graphics/renderer";

    // Every key above, in the order of the file's documentation.
    static QStringList keys();

    // Holds exactly the given values (tests, and the values read from a file).
    explicit AppConfig(QHash<QString, QString> values = {}, QObject* parent = nullptr);

    // Reads the file at `path`; a missing or unreadable file gives an empty configuration
    // and a warning.
    static std::unique_ptr<AppConfig> load(const QString& path);
    // `$PARLORA_CONFIG`, else `$XDG_CONFIG_HOME/parlora/parlora.conf`.
    static QString defaultPath();

    // The registry's instance; loaded from defaultPath() and registered on first use.
    static AppConfig& current();

    QString value(const QString& key) const { return m_values.value(key); }
    bool isConfigured(const QString& key) const { return !m_values.value(key).isEmpty(); }

    // The REST API's base address without "/api"; the client adds it.
    QString apiBaseUrl() const { return value(kApiBaseUrl); }
    // The site address, for document icons and file addresses that come without a host.
    QString apiSiteUrl() const { return value(kApiSiteUrl); }
    QString chatServerBaseUrl() const { return value(kChatServerBaseUrl); }
    QString cdnBaseUrl() const { return value(kCdnBaseUrl); }
    QString updatesFeedUrl() const { return value(kUpdatesFeedUrl); }
    QString crashDsn() const { return value(kCrashDsn); }
    QString analyticsKey() const { return value(kAnalyticsKey); }
    QString cloudApiKey() const { return value(kCloudApiKey); }
    QString cloudProjectId() const { return value(kCloudProjectId); }
    QString cloudAppId() const { return value(kCloudAppId); }
    QString cloudMessagingSenderId() const { return value(kCloudMessagingSenderId); }
    QString cloudDatabaseUrl() const { return value(kCloudDatabaseUrl); }

private:
    QHash<QString, QString> m_values;
};
