/*
 * Parses a date with an optional time and zone, in the style of ISO 8601, into milliseconds since
 * the Unix epoch. parseDateTimeMs() reads the text left to right through a Scanner, whose cursor
 * moves only over what was accepted, so one form can be tested and the next tried at the same
 * place. Leftover text, a missing digit or a value out of range gives no result. A time without a
 * zone, or a date alone, is taken as local time.
 */
#include "core/util/records/DateTimeText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// A cursor over the text that reads fixed-width digit groups.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // '\0' stands for the end of the text, which spares isDigit() a bounds check of its own.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool skip(char c) {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }

    // Reads exactly `count` digits; on failure the cursor stays where it was.
    std::optional<int> digits(int count) {
        if (m_pos + std::size_t(count) > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + std::size_t(i)];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_pos += std::size_t(count);
        return value;
    }

    // Milliseconds of a fraction of seconds; digits beyond the third are cut.
    std::optional<int> fraction() {
        if (!isDigit())
            return std::nullopt;
        int ms = 0;
        int taken = 0;
        while (isDigit()) {
            if (taken < 3) {
                ms = ms * 10 + (peek() - '0');
                ++taken;
            }
            ++m_pos;
        }
        // Fills a short fraction up to three digits: "5" becomes 500, while "1239" was cut to 123.
        for (; taken < 3; ++taken) ms *= 10;
        return ms;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

std::optional<qint64> parseDateTimeMs(std::string_view text) {
    Scanner in(text);
    const auto year = in.digits(4);
    if (!year)
        return std::nullopt;
    // The first dash decides the form: "2024-05-01" must have the second dash too, and "20240501"
    // has neither.
    const bool extended = in.skip('-');
    const auto month = in.digits(2);
    if (!month || (extended && !in.skip('-')))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, ms = 0;
    // Stays unset when the text names no zone, which selects local time at the end.
    std::optional<int> offsetSeconds;
    if (!in.atEnd()) {
        if (!(in.skip('T') || in.skip('t') || in.skip(' ')))
            return std::nullopt;
        const auto h = in.digits(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        // Minutes and seconds may each be left out and stay 0, and the colon is optional: "12",
        // "12:30" and "123045" are all read. A colon without two digits after it fails.
        const auto readPart = [&](int& out) {
            const bool colon = in.skip(':');
            if (!colon && !in.isDigit())
                return true;  // the part is left out
            const auto part = in.digits(2);
            if (!part)
                return false;
            out = *part;
            return true;
        };
        if (!readPart(minute) || !readPart(second))
            return std::nullopt;
        if (in.skip('.') || in.skip(',')) {
            const auto f = in.fraction();
            if (!f)
                return std::nullopt;
            ms = *f;
        }
        in.skip(' ');
        if (in.skip('Z') || in.skip('z')) {
            offsetSeconds = 0;
        } else if (in.peek() == '+' || in.peek() == '-') {
            const int sign = in.peek() == '-' ? -1 : 1;
            in.skip(in.peek());
            const auto oh = in.digits(2);
            if (!oh)
                return std::nullopt;
            int om = 0;
            // The minutes of the offset are optional, as is their colon: "+02", "+0230" and
            // "+02:30" all pass.
            if (!in.atEnd()) {
                in.skip(':');
                const auto m = in.digits(2);
                if (!m)
                    return std::nullopt;
                om = *m;
            }
            if (*oh > 23 || om > 59)
                return std::nullopt;
            // The sign covers the minutes too: "-02:30" gives -(2 * 3600 + 30 * 60) = -9000.
            offsetSeconds = sign * (*oh * 3600 + om * 60);
        }
        if (!in.atEnd())
            return std::nullopt;
    }
    // Hour 24 and a leap second of 60 are refused, not carried over.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, ms);
    if (offsetSeconds) {
        const QDateTime utc(date, time, Qt::UTC);
        // A positive offset means a clock ahead of UTC, so it is subtracted: 12:00+02:00 is 10:00
        // UTC.
        return utc.toMSecsSinceEpoch() - qint64(*offsetSeconds) * 1000;
    }
    const QDateTime local(date, time, Qt::LocalTime);
    return local.toMSecsSinceEpoch();
}
