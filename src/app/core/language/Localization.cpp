/*
 * Serves interface texts from a table of locales, falling back to the key itself when a text is
 * missing. install() builds the registered instance, loads the table and then picks the locale;
 * text() and contains() afterwards look only in the current locale's column. Replacing the table
 * or switching to a different locale emits localeChanged(), which tells readers to fetch their
 * texts again.
 */
#include "core/language/Localization.h"

#include <QDebug>
#include <QFile>
#include <QSet>

#include "core/registry/Registry.h"

Localization::Localization(QObject* parent) : QObject(parent), m_locale(fallbackLocale()) {}

const QStringList& Localization::supportedLocales() {
    static const QStringList locales{QStringLiteral("ru_RU"), QStringLiteral("en_US")};
    return locales;
}

QString Localization::fallbackLocale() {
    return QStringLiteral("ru_RU");
}

QString Localization::defaultTablePath() {
    return QStringLiteral(":/assets/translations/lang.csv");
}

// Exact matches are tried over the whole list before language alone, so a later exact match beats
// an earlier partial one. For example, en_GB has no exact match and becomes en_US by language,
// while de_DE matches neither pass and becomes ru_RU.
QString Localization::chooseLocale(const QLocale& device) {
    // QLocale already maps old language and country codes ("iw", "in", ...) to current ones.
    for (const QString& code : supportedLocales()) {
        const QLocale supported(code);
        if (supported.language() == device.language() &&
            supported.territory() == device.territory())
            return code;
    }
    for (const QString& code : supportedLocales()) {
        if (QLocale(code).language() == device.language())
            return code;
    }
    return fallbackLocale();
}

Localization* Localization::instance() {
    return Registry::instance().find<Localization>();
}

// When an instance is already held it is returned unchanged, and neither argument is used. A
// failed load still registers the object, whose text() then answers with keys.
Localization* Localization::install(const QLocale& device, const QString& path) {
    return Registry::instance().findOrCreate<Localization>(
        [&] {
            auto* localization = new Localization;
            localization->load(path);
            localization->setLocale(chooseLocale(device));
            return localization;
        },
        {}, true);
}

bool Localization::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot read the translation table" << path << file.errorString();
        return false;
    }
    loadFromText(QString::fromUtf8(file.readAll()));
    return true;
}

void Localization::loadFromText(const QString& text) {
    m_table = CsvTranslationReader::read(text);
    emit localeChanged();  // every shown text may have changed
}

void Localization::setLocale(const QString& code) {
    const QString chosen = supportedLocales().contains(code) ? code : chooseLocale(QLocale(code));
    // Choosing the current locale again emits nothing, so listeners do not refresh needlessly.
    if (chosen == m_locale)
        return;
    m_locale = chosen;
    emit localeChanged();
}

QString Localization::text(const QString& key, const Args& args) const {
    const auto column = m_table.constFind(m_locale);
    if (column != m_table.cend()) {
        if (const auto entry = column->constFind(key); entry != column->cend()) {
            // Placeholders are filled in a copy, so the stored template keeps its "{name}" marks
            // for the next call.
            QString text = entry.value();
            for (auto it = args.cbegin(); it != args.cend(); ++it)
                text.replace(u'{' + it.key() + u'}', it.value());
            return text;
        }
    }
    qWarning().noquote() << "Localization key [" + key + "] not found";
    return key;
}

// Unlike text(), this tests for a key without logging a warning.
bool Localization::contains(const QString& key) const {
    const auto column = m_table.constFind(m_locale);
    return column != m_table.cend() && column->contains(key);
}

QStringList Localization::keys() const {
    // The set merges a key found in several locale columns, and sorting gives a stable order that
    // hash iteration does not.
    QSet<QString> all;
    for (const auto& column : m_table)
        for (auto it = column.cbegin(); it != column.cend(); ++it) all.insert(it.key());
    QStringList sorted(all.cbegin(), all.cend());
    sorted.sort();
    return sorted;
}
