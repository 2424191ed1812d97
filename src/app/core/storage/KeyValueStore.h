#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include "core/Export.h"

// A small persistent key-value store (INI file). The application's store holds the
// operator's preferences: "last_login_email", "message_sound", "chat_send_type",
// "sidebar_state". It is registered in the registry without a tag. The platform's preferences,
// a second store registered under the tag "preferences", hold the recent emoji ("recent").
class PARLORA_APP_EXPORT KeyValueStore final : public QObject {
    Q_OBJECT

public:
    explicit KeyValueStore(const QString& path, QObject* parent = nullptr);

    // `$XDG_DATA_HOME/parlora/app-store.ini`.
    static QString applicationStorePath();
    // `$XDG_DATA_HOME/parlora/preferences.ini`.
    static QString platformPreferencesPath();

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

private:
    QSettings m_settings;
};
