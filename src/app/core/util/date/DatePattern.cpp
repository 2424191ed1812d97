/*
 * Writes dates by pattern and reads date texts back. formatDatePattern() walks the pattern once,
 * copies bracketed text and foreign characters, and passes each run of one Latin letter to
 * formatField(), where the letter picks the field and the run length its width or form.
 * parseDateTime() matches the whole text against two fixed shapes, then checks the numbers and
 * returns local time. It reports a bad text as an empty result and leaves raising DateParseError
 * to its caller.
 */
#include "core/util/date/DatePattern.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

bool isPatternLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// `width` is a minimum and cuts nothing off: 5 in width 2 gives "05", 12 in width 1 gives "12".
QString padded(int value, qsizetype width) {
    return QString::number(value).rightJustified(width, u'0');
}

// One run of the same pattern letter, such as "MMMM" or "d".
QString formatField(const QDateTime& date, QChar letter, qsizetype count, const QLocale& locale) {
    const QDate day = date.date();
    const QTime time = date.time();
    switch (letter.unicode()) {
        case u'd':
            return padded(day.day(), count);
        case u'M':
            if (count >= 4)
                return locale.monthName(day.month(), QLocale::LongFormat);
            if (count == 3)
                return locale.monthName(day.month(), QLocale::ShortFormat);
            return padded(day.month(), count);
        // The standalone form names a month without a day beside it: "март" in Russian, where
        // `MMMM` gives "марта".
        case u'L':
            if (count >= 4)
                return locale.standaloneMonthName(day.month(), QLocale::LongFormat);
            if (count == 3)
                return locale.standaloneMonthName(day.month(), QLocale::ShortFormat);
            return padded(day.month(), count);
        case u'y':
            // Two letters mean the last two digits, so 2005 gives "05". Other lengths print the
            // whole year.
            if (count == 2)
                return padded(day.year() % 100, 2);
            return padded(day.year(), count);
        case u'E':
            return locale.dayName(day.dayOfWeek(),
                                  count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
        case u'H':
            return padded(time.hour(), count);
        case u'h': {
            // On the 12-hour clock both midnight and noon read 12, and 13 reads 1.
            const int hour = time.hour() % 12;
            return padded(hour == 0 ? 12 : hour, count);
        }
        case u'm':
            return padded(time.minute(), count);
        case u's':
            return padded(time.second(), count);
        case u'S':
            // Padded before it is cut, so the digits stay decimal places: 45 ms is "045", and `SS`
            // gives "04". More than three letters still give three digits.
            return padded(time.msec(), 3).left(count);
        case u'a':
            return time.hour() < 12 ? locale.amText() : locale.pmText();
        default:
            // A Latin letter that names no field is copied as it stands.
            return QString(count, letter);
    }
}

}  // namespace

QString formatDatePattern(const QDateTime& date, const QString& pattern, const QLocale& locale) {
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            // Without a closing bracket the rest of the pattern is plain text, and nothing is left
            // to scan.
            if (close < 0) {
                out += pattern.mid(i + 1);
                break;
            }
            // In "[today] HH:mm" the bracket closes at 6, so five characters from 1 are copied and
            // the scan goes on at 7.
            out += pattern.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (isPatternLetter(c)) {
            qsizetype end = i + 1;
            while (end < pattern.size() && pattern.at(end) == c) ++end;
            out += formatField(date, c, end - i, locale);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Only the first 64 characters are quoted, which keeps the message short for a long text.
DateParseError::DateParseError(const QString& text)
    : std::runtime_error("not a date: \"" + text.left(64).toStdString() + "\"") {}

std::optional<QDateTime> parseDateTime(const QString& text) {
    // Anchored, no nested repetition: linear on any input.
    static const QRegularExpression bareDate(QStringLiteral(R"(^(\d{4})([-/])(\d{2})\2(\d{2})$)"));
    // Seconds may be absent, but a fraction needs them. The offset may be written "+03", "+0300"
    // or "+03:00".
    static const QRegularExpression dateTime(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"
        R"((Z|[+-]\d{2}(?::?\d{2})?)?$)"));

    const QString trimmed = text.trimmed();
    if (const auto m = bareDate.match(trimmed); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        // The digits alone admit days the calendar lacks, such as 2023-02-29.
        if (!day.isValid())
            return std::nullopt;
        return QDateTime(day, QTime(0, 0));
    }
    const auto m = dateTime.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
    // Cut or filled to three digits to read as milliseconds: "5" becomes 500, "123456" becomes
    // 123.
    const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, u'0').toInt();
    // Absent seconds are an empty capture, which toInt() turns into 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(day, time);
    int offsetSeconds = 0;
    if (zone != u"Z") {
        // Without sign and colon both spellings read alike: "-03:30" gives "0330", then 3 and 30,
        // and so -12600 seconds.
        const QString digits = zone.mid(1).remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 18 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
    }
    return QDateTime(day, time, QTimeZone(offsetSeconds)).toLocalTime();
}
