/*
 * Reads and writes go through one QSettings object in INI format; each change is followed by a
 * sync, which writes it out at once and takes in changes made to the file by others.
 */
#include "core/storage/KeyValueStore.h"

#include <QStandardPaths>

KeyValueStore::KeyValueStore(const QString& path, QObject* parent)
    : QObject(parent), m_settings(path, QSettings::IniFormat) {}

QString KeyValueStore::applicationStorePath() {
    // GenericDataLocation leaves out the application's name, so the parlora folder is added by
    // hand.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/parlora/app-store.ini");
}

QString KeyValueStore::platformPreferencesPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/parlora/preferences.ini");
}

QVariant KeyValueStore::value(const QString& key, const QVariant& fallback) const {
    return m_settings.value(key, fallback);
}

bool KeyValueStore::contains(const QString& key) const {
    return m_settings.contains(key);
}

void KeyValueStore::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    m_settings.sync();
}

void KeyValueStore::remove(const QString& key) {
    m_settings.remove(key);
    m_settings.sync();
}
