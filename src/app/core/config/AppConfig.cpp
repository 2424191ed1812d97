/*
 * Reads the INI file into a hash of non-empty texts, which the accessors then look up. load()
 * walks keys() alone, so an entry missing from that list is ignored even if the file holds it.
 * current() ties the steps together: defaultPath() picks the file, load() reads it and the
 * registry keeps the result.
 */
#include "core/config/AppConfig.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "core/registry/Registry.h"

QStringList AppConfig::keys() {
    return {kApiBaseUrl,
            kApiSiteUrl,
            kChatServerBaseUrl,
            kCdnBaseUrl,
            kUpdatesFeedUrl,
            kCrashDsn,
            kAnalyticsKey,
            kCloudApiKey,
            kCloudProjectId,
            kCloudAppId,
            kCloudMessagingSenderId,
            kCloudDatabaseUrl,
            kCloudAuthEmulatorHost,
            kGraphicsRenderer};
}

AppConfig::AppConfig(QHash<QString, QString> values, QObject* parent)
    : QObject(parent), m_values(std::move(values)) {}

std::unique_ptr<AppConfig> AppConfig::load(const QString& path) {
    QHash<QString, QString> values;
    if (!QFileInfo(path).isReadable()) {
        qWarning().noquote() << "Configuration file" << path
                             << "not found: every service address is not configured";
        return std::make_unique<AppConfig>(values);
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        qWarning().noquote() << "Configuration file" << path << "could not be read";
    for (const QString& key : keys()) {
        // An unquoted comma makes QSettings read a list; the value is one text all the same.
        const QVariant raw = file.value(key);
        // A file value a,b arrives as the list "a", "b" and is joined back to "a,b".
        const QString text =
            (raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QLatin1Char(','))
                                                    : raw.toString())
                .trimmed();
        // Blank values are left out, so isConfigured() is false for them as for absent keys.
        if (!text.isEmpty())
            values.insert(key, text);
    }
    return std::make_unique<AppConfig>(values);
}

QString AppConfig::defaultPath() {
    const QString fromEnvironment = qEnvironmentVariable("PARLORA_CONFIG");
    // A variable set to an empty text counts as unset.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/parlora/parlora.conf");
}

AppConfig& AppConfig::current() {
    // release() gives up the unique_ptr's ownership, as the object must outlive this lambda.
    return *Registry::instance().findOrCreate<AppConfig>(
        [] { return load(defaultPath()).release(); }, {}, true);
}
