#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "core/Export.h"
#include "core/time/TimeSource.h"

// What the date texts depend on: the interface language ("ru", "en", ...), the locale that
// names months and relative times, and the moment taken as now (local time).
struct PARLORA_APP_EXPORT DateContext {
    QString language;
    QLocale locale;
    QDateTime now;

    // The registered LanguageController's language and date locale (Russian when none is
    // registered) and `time`'s now.
    static DateContext current(const TimeSource& time = TimeSource::system());
};

// The patterns for dates of the current year and of earlier years in the given language.
PARLORA_APP_EXPORT QString getFormatWithLanguage(const QString& language);
PARLORA_APP_EXPORT QString getPrevYearFormatWithLanguage(const QString& language);
PARLORA_APP_EXPORT QString getFormatWithLanguage();
PARLORA_APP_EXPORT QString getPrevYearFormatWithLanguage();

// A date field of the REST API or a printed date-time, with "today", "tomorrow" and
// "yesterday" in place of the day and month in Russian and English. Throws DateParseError
// for a text that is not a date.
PARLORA_APP_EXPORT QString humanizeDate(const QString& text, const QString& format = {},
                                        const QString& formatPrevYear = {},
                                        const DateContext& context = DateContext::current());

// A date without day words; without patterns, every year's dates show without the year.
PARLORA_APP_EXPORT QString humanize(const QDateTime& date, const QString& format = {},
                                    const QString& formatPrevYear = {},
                                    const DateContext& context = DateContext::current());

// How long ago (or how far ahead) the date is, in the interface language: "5 minutes ago",
// "5 минут назад". Languages without phrases of their own read in English.
PARLORA_APP_EXPORT QString humanizeFromNow(const QDateTime& date,
                                           const DateContext& context = DateContext::current());

// The date in `pattern`; outside Russian every "г" (the Russian year mark) is dropped first.
PARLORA_APP_EXPORT QString humanizeD(const QDateTime& date, QString pattern,
                                     const DateContext& context = DateContext::current());
