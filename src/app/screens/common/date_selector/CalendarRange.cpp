/*
 * Holds the month on show and a range picked in two steps, and works out the title, the grid and
 * the cell states from them on each read. m_shown is kept on the 1st of a month, so months are
 * compared and stepped as plain dates. Today, and with it the upper limit, comes from the clock in
 * local time. A new month emits monthChanged, a pick raises the revision and emits
 * selectionChanged, and reset does both.
 */
#include "screens/common/date_selector/CalendarRange.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>

#include "core/time/TimeSource.h"
#include "core/util/date/Date.h"

CalendarRange::CalendarRange(QObject* parent) : QObject(parent), m_time(&TimeSource::system()) {
    const QDate now = today();
    m_shown = QDate(now.year(), now.month(), 1);
}

// Only a pointer is kept, so the clock must outlive its use here. Days already picked stay picked.
void CalendarRange::setTimeSource(TimeSource& time) {
    m_time = &time;
    const QDate now = today();
    m_shown = QDate(now.year(), now.month(), 1);
    emit monthChanged();
}

QDate CalendarRange::today() const {
    return QDateTime::fromMSecsSinceEpoch(m_time->nowMs()).toLocalTime().date();
}

QDate CalendarRange::maximumDate() const {
    return QDate(today().year() + 50, 1, 1);
}

QString CalendarRange::title() const {
    const QLocale locale = DateContext::current(*m_time).locale;
    // The standalone form is the one for a month named without a day, which differs in some
    // languages.
    return locale.standaloneMonthName(m_shown.month()) + QLatin1Char(' ') +
           QString::number(m_shown.year());
}

QVariantList CalendarRange::cells() const {
    const Qt::DayOfWeek firstDay = DateContext::current(*m_time).locale.firstDayOfWeek();
    // Back from the 1st to the first day of its week.
    const int back = (m_shown.dayOfWeek() - int(firstDay) + 7) % 7;
    // For a 1st on Wednesday (3) in a week from Sunday (7), back is (3 - 7 + 7) % 7 = 3. The + 7
    // keeps the remainder from going negative.
    QDate day = m_shown.addDays(-back);
    QVariantList list;
    // A 31-day month that starts on the last day of the week needs 6 + 31 = 37 cells, more than
    // five weeks hold.
    for (int i = 0; i < 42; ++i, day = day.addDays(1))
        list.append(QVariantMap{{QStringLiteral("year"), day.year()},
                                {QStringLiteral("month"), day.month()},
                                {QStringLiteral("day"), day.day()},
                                {QStringLiteral("inMonth"), day.month() == m_shown.month()}});
    return list;
}

QStringList CalendarRange::weekDays() const {
    const QLocale locale = DateContext::current(*m_time).locale;
    QStringList names;
    // Days are numbered 1 (Monday) to 7 (Sunday), so the sum wraps from base 0: from Sunday, i = 1
    // gives (7 - 1 + 1) % 7 + 1 = 1, Monday.
    for (int i = 0; i < 7; ++i)
        names.append(
            locale.dayName((int(locale.firstDayOfWeek()) - 1 + i) % 7 + 1, QLocale::NarrowFormat));
    return names;
}

bool CalendarRange::canGoBack() const {
    return m_shown > minimumDate();
}

bool CalendarRange::canGoForward() const {
    // The limit is itself a 1st, so its month can still be shown, though the 1st is its only day
    // that can be picked.
    return m_shown.addMonths(1) <= maximumDate();
}

void CalendarRange::reset() {
    const QDate now = today();
    m_shown = QDate(now.year(), now.month(), 1);
    m_first = QDate();
    m_last = QDate();
    ++m_revision;
    emit monthChanged();
    emit selectionChanged();
}

void CalendarRange::previousMonth() {
    if (!canGoBack())
        return;
    m_shown = m_shown.addMonths(-1);
    emit monthChanged();
}

void CalendarRange::nextMonth() {
    if (!canGoForward())
        return;
    m_shown = m_shown.addMonths(1);
    emit monthChanged();
}

void CalendarRange::pick(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return;
    // Picks of the 10th, the 5th and the 20th give the 10th alone, then 5 to 10, then the 20th
    // alone.
    if (!m_first.isValid() || m_last.isValid()) {
        m_first = date;
        m_last = QDate();
    } else if (date < m_first) {
        m_last = m_first;
        m_first = date;
    } else {
        m_last = date;
    }
    ++m_revision;
    emit selectionChanged();
}

int CalendarRange::cellState(int year, int month, int day) const {
    const QDate date(year, month, day);
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return Disabled;
    // `date` is valid here and so never equals an end that is not picked yet.
    if (date == m_first || date == m_last)
        return Edge;
    if (m_first.isValid() && m_last.isValid() && date > m_first && date < m_last)
        return InRange;
    return Plain;
}

bool CalendarRange::isToday(int year, int month, int day) const {
    return QDate(year, month, day) == today();
}
