/*
 * Turns date-times into the texts the interface shows, with words in Russian or English and month
 * names from the context's locale. A caller passes a DateContext or gets one built from the
 * current language and clock. The pattern functions then choose or adjust a pattern and hand it to
 * formatDatePattern(), while humanizeFromNow() puts its phrase together from word tables and needs
 * no pattern. Years, days and distances are measured against the context's now, not against the
 * clock directly.
 */
#include "core/util/date/Date.h"

#include "core/controllers/LanguageController.h"
#include "core/registry/Registry.h"
#include "core/util/date/DatePattern.h"
#include "core/util/helpers/StringHelper.h"

namespace {

// humanizeDate() looks for exactly this piece in a pattern to swap in a day word. The default
// patterns must keep it letter for letter, or "today" would no longer appear in them.
const QString dayMonth = QStringLiteral("d MMMM");

bool isRussian(const DateContext& context) {
    return context.language == u"ru";
}

// The word that replaces the day and month, or nothing when the day is none of the three.
QString dayWord(const QDate& day, const DateContext& context) {
    const QDate today = context.now.date();
    const bool ru = isRussian(context);
    // The English words carry brackets because the result goes into a pattern: bare, the "d", "a"
    // and "y" of "today" would be read as day, AM/PM and year. Cyrillic letters are copied as they
    // are and need none.
    if (day == today)
        return ru ? QStringLiteral("сегодня") : QStringLiteral("[today]");
    if (day == today.addDays(1))
        return ru ? QStringLiteral("завтра") : QStringLiteral("[tomorrow]");
    if (day == today.addDays(-1))
        return ru ? QStringLiteral("вчера") : QStringLiteral("[yesterday]");
    return {};
}

bool inCurrentYear(const QDateTime& date, const DateContext& context) {
    // Converted first because the local year counts: 31 December 22:00 UTC is already the next
    // year at UTC+3.
    return date.toLocalTime().date().year() == context.now.date().year();
}

// One unit of the relative phrases: the forms of its word for one, few and many (Russian
// follows `plural`; English uses the first and the last) and the phrase for exactly one.
struct RelativeUnit {
    QString ruSingle;
    QStringList ruForms;
    QString enSingle;
    QString enMany;
};

QString relativeAmount(qint64 count, const RelativeUnit& unit, bool ru) {
    if (count <= 1)
        return ru ? unit.ruSingle : unit.enSingle;
    // Russian endings follow the last two digits, so 121 picks its form as 21 does. The remainder
    // also keeps the cast to int in range.
    if (ru)
        return QString::number(count) + u' ' + plural(int(count % 100), unit.ruForms);
    return QString::number(count) + u' ' + unit.enMany;
}

}  // namespace

DateContext DateContext::current(const TimeSource& time) {
    DateContext context;
    context.now = QDateTime::fromMSecsSinceEpoch(time.nowMs()).toLocalTime();
    // A controller with an empty language code counts as none, so language and locale fall back to
    // Russian together.
    if (const auto* language = Registry::instance().find<LanguageController>();
        language && !language->languageCode().isEmpty()) {
        // Lower case, since the comparisons with "ru" and "en" are exact.
        context.language = language->languageCode().toLower();
        context.locale = QLocale(language->dateLocale());
    } else {
        context.language = QStringLiteral("ru");
        context.locale = QLocale(QLocale::Russian, QLocale::Russia);
    }
    return context;
}

QString getFormatWithLanguage(const QString& language) {
    return language == u"ru" ? QStringLiteral("d MMMM в HH:mm") : QStringLiteral("d MMMM HH:mm");
}

QString getPrevYearFormatWithLanguage(const QString& language) {
    // The formatter ends a field at the first different character, so the "г" right behind "yyyy"
    // is copied after the year, as in "2023г".
    return language == u"ru" ? QStringLiteral("d MMMM yyyyг в HH:mm")
                             : QStringLiteral("d MMMM yyyy HH:mm");
}

QString getFormatWithLanguage() {
    return getFormatWithLanguage(DateContext::current().language);
}

QString getPrevYearFormatWithLanguage() {
    return getPrevYearFormatWithLanguage(DateContext::current().language);
}

QString humanizeDate(const QString& text, const QString& format, const QString& formatPrevYear,
                     const DateContext& context) {
    const auto parsed = parseDateTime(text);
    if (!parsed)
        throw DateParseError(text);
    const QDateTime date = parsed->toLocalTime();

    // The year is settled before the day words: on 1 January the day before belongs to another
    // year and is written out in full.
    if (!inCurrentYear(date, context)) {
        const QString pattern = formatPrevYear.isEmpty()
                                    ? getPrevYearFormatWithLanguage(context.language)
                                    : formatPrevYear;
        return formatDatePattern(date, pattern, context.locale);
    }
    QString pattern = format.isEmpty() ? getFormatWithLanguage(context.language) : format;
    // Other languages keep the day and month, since dayWord() would give them English words.
    if (context.language == u"ru" || context.language == u"en") {
        const QString word = dayWord(date.date(), context);
        const qsizetype at = pattern.indexOf(dayMonth);
        // For today, "d MMMM HH:mm" becomes "[today] HH:mm" and prints as "today 14:05". A pattern
        // without the day and month piece is left unchanged.
        if (!word.isEmpty() && at >= 0)
            pattern.replace(at, dayMonth.size(), word);
    }
    return formatDatePattern(date, pattern, context.locale);
}

QString humanize(const QDateTime& date, const QString& format, const QString& formatPrevYear,
                 const DateContext& context) {
    QString thisYear = format;
    QString otherYears = formatPrevYear;
    // With both patterns empty, other years share the short default. Passing only `format` gives
    // them the default that includes the year, so the two cases must stay apart.
    if (thisYear.isEmpty()) {
        thisYear = getFormatWithLanguage(context.language);
        if (otherYears.isEmpty())
            otherYears = thisYear;
    } else if (otherYears.isEmpty()) {
        otherYears = getPrevYearFormatWithLanguage(context.language);
    }
    const QDateTime local = date.toLocalTime();
    return formatDatePattern(local, inCurrentYear(local, context) ? thisYear : otherYears,
                             context.locale);
}

QString humanizeFromNow(const QDateTime& date, const DateContext& context) {
    // The Russian words stand in the accusative that "назад" and "через" require: "минуту", not
    // "минута". The tables are built once, on the first call.
    static const RelativeUnit minute{
        QStringLiteral("минуту"),
        {QStringLiteral("минуту"), QStringLiteral("минуты"), QStringLiteral("минут")},
        QStringLiteral("a minute"),
        QStringLiteral("minutes")};
    static const RelativeUnit hour{
        QStringLiteral("час"),
        {QStringLiteral("час"), QStringLiteral("часа"), QStringLiteral("часов")},
        QStringLiteral("an hour"),
        QStringLiteral("hours")};
    static const RelativeUnit day{
        QStringLiteral("день"),
        {QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней")},
        QStringLiteral("a day"),
        QStringLiteral("days")};
    static const RelativeUnit month{
        QStringLiteral("месяц"),
        {QStringLiteral("месяц"), QStringLiteral("месяца"), QStringLiteral("месяцев")},
        QStringLiteral("a month"),
        QStringLiteral("months")};
    static const RelativeUnit year{
        QStringLiteral("год"),
        {QStringLiteral("год"), QStringLiteral("года"), QStringLiteral("лет")},
        QStringLiteral("a year"),
        QStringLiteral("years")};

    const bool ru = isRussian(context);
    // Zero or more for a past date, so a date equal to now reads "a few seconds ago".
    const qint64 deltaSeconds = date.secsTo(context.now);
    const bool past = deltaSeconds >= 0;
    const double seconds = double(past ? deltaSeconds : -deltaSeconds);
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;

    // The usual thresholds of relative dates: under 45 s "a few seconds", under 90 s one
    // minute, under 45 min in minutes, and so on up to years.
    QString amount;
    // Each branch tests only its upper bound and relies on the ones before it. The ranges for a
    // single unit end where rounding reaches two: 90 s is 1.5 minutes and reads "2 minutes", 36 h
    // is 1.5 days and reads "2 days", 46 days / 30.4 is 1.51 and reads "2 months".
    if (seconds < 45)
        amount = ru ? QStringLiteral("несколько секунд") : QStringLiteral("a few seconds");
    else if (seconds < 90)
        amount = relativeAmount(1, minute, ru);
    else if (minutes < 45)
        amount = relativeAmount(qRound64(minutes), minute, ru);
    else if (minutes < 90)
        amount = relativeAmount(1, hour, ru);
    else if (hours < 22)
        amount = relativeAmount(qRound64(hours), hour, ru);
    else if (hours < 36)
        amount = relativeAmount(1, day, ru);
    else if (days < 26)
        amount = relativeAmount(qRound64(days), day, ru);
    else if (days < 46)
        amount = relativeAmount(1, month, ru);
    else if (days < 320)
        amount = relativeAmount(qMax<qint64>(2, qRound64(days / 30.4)), month, ru);
    else if (days < 548)
        amount = relativeAmount(1, year, ru);
    else
        amount = relativeAmount(qMax<qint64>(2, qRound64(days / 365.25)), year, ru);

    if (ru)
        return past ? amount + QStringLiteral(" назад") : QStringLiteral("через ") + amount;
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

// Takes the pattern by value, so dropping the year mark leaves the caller's string as it was.
// Unlike humanize(), it does not look at the year: the caller decides which parts show.
QString humanizeD(const QDateTime& date, QString pattern, const DateContext& context) {
    if (!isRussian(context))
        pattern.remove(u'г');
    return formatDatePattern(date.toLocalTime(), pattern, context.locale);
}
