#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/Export.h"
#include "core/language/CsvTranslationReader.h"

// The interface texts: the translation table, read once, and the current locale.
// Registered permanently in the registry; LocaleKeys and every screen read through it.
class PARLORA_APP_EXPORT Localization : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)

public:
    using Args = QHash<QString, QString>;

    explicit Localization(QObject* parent = nullptr);

    // The supported locales in order of preference, and the one used when none fits.
    static const QStringList& supportedLocales();
    static QString fallbackLocale();
    static QString defaultTablePath();

    // The supported locale for a device locale: the first with the same language and country,
    // else the first with the same language, else the fallback.
    static QString chooseLocale(const QLocale& device);

    // The registered instance, or nullptr before start-up registered it.
    static Localization* instance();
    // Registers the application's instance (once), reads the table and picks the locale of
    // the device. Called by the entry routine.
    static Localization* install(const QLocale& device = QLocale::system(),
                                 const QString& path = defaultTablePath());

    // Reads the table from a file (a resource path works too). Returns false when unreadable.
    bool load(const QString& path = defaultTablePath());
    void loadFromText(const QString& text);

    QString locale() const { return m_locale; }
    // Takes a supported locale as is; any other code is mapped through chooseLocale().
    void setLocale(const QString& code);

    // The text of `key` in the current locale with every "{name}" replaced by args[name].
    // A key the locale lacks gives the key text itself, and a warning in the log.
    // (Not named tr(): Q_OBJECT's static tr(const char*) would win for literal keys.)
    QString text(const QString& key, const Args& args = {}) const;
    bool contains(const QString& key) const;
    // Every key in the table, in any locale.
    QStringList keys() const;
    const CsvTranslationReader::Table& table() const { return m_table; }

signals:
    void localeChanged();

private:
    CsvTranslationReader::Table m_table;
    QString m_locale;
};
