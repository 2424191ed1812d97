#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/Export.h"

// The date patterns the screens are written in: `d` day of month, `MMMM` full month name (the
// form used beside a day, genitive in Russian), `yyyy` year, `HH` hour 00-23, `mm` minute and
// the other usual letters; text in square brackets is copied without the brackets, and every
// character that is not a Latin pattern letter (the Cyrillic "в" and "г", blanks, signs) is
// copied as it is. Qt's own pattern syntax differs (quotes, no brackets), so the translation
// is ours.
PARLORA_APP_EXPORT QString formatDatePattern(const QDateTime& date, const QString& pattern,
                                             const QLocale& locale);

// Raised when a text given as a date is not one.
class PARLORA_APP_EXPORT DateParseError : public std::runtime_error {
public:
    explicit DateParseError(const QString& text);
};

// Reads what the REST API sends in its date fields or what a printed date-time looks like: an
// ISO 8601 date and time ("T" or a blank between them, optional fraction of seconds, optional
// "Z" or UTC offset), or a bare "yyyy-MM-dd" or "yyyy/MM/dd" date. A text with an offset is
// converted to local time; one without is read as local time. Anything else gives nothing.
PARLORA_APP_EXPORT std::optional<QDateTime> parseDateTime(const QString& text);
