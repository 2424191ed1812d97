/*
 * Keeps the kind, first day and last day of the date-range selector, starting from today and the
 * day a week before it. Presets, arrows and the calendar all end in select, which stores the range
 * and emits stateChanged and then chosen; reset emits stateChanged alone. Days are held as local
 * dates, and date_selection does the range arithmetic.
 */
#include "screens/common/date_selector/DateSelectorState.h"

#include <QVariantMap>

#include "core/language/LocaleKeys.h"
#include "core/time/TimeSource.h"
#include "screens/common/date_selector/CalendarRange.h"

DateSelectorState::DateSelectorState(QObject* parent)
    : QObject(parent), m_time(&TimeSource::system()) {
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_time->nowMs()).toLocalTime().date();
    m_start = today.addDays(-7);
    m_end = today;
}

QString DateSelectorState::rangeText() const {
    return date_selection::rangeText(m_start, m_end);
}

QVariantList DateSelectorState::presets() const {
    const auto preset = [](DateSelectorBtnTypes type, const QString& label) {
        return QVariantMap{{QStringLiteral("type"), int(type)}, {QStringLiteral("label"), label}};
    };
    return {
        preset(DateSelectorBtnTypes::today, LocaleKeys::today()),
        preset(DateSelectorBtnTypes::yesterday, LocaleKeys::yesterday()),
        preset(DateSelectorBtnTypes::week, LocaleKeys::week()),
        preset(DateSelectorBtnTypes::month, LocaleKeys::month()),
        preset(DateSelectorBtnTypes::threeMonth, LocaleKeys::threeMonths()),
    };
}

// An invalid date leaves that end as it was.
void DateSelectorState::reset(int type, const QDateTime& startDate, const QDateTime& endDate) {
    m_type = dateSelectorTypeOf(type);
    // The local day can differ from the day in the value's own zone: 23:30 UTC on the 4th is
    // already the 5th at UTC+2.
    if (startDate.isValid())
        m_start = startDate.toLocalTime().date();
    if (endDate.isValid())
        m_end = endDate.toLocalTime().date();
    emit stateChanged();
}

void DateSelectorState::choose(int type) {
    const DateSelectorBtnTypes kind = dateSelectorTypeOf(type);
    // Today is read again at each choice, so a selector left open past midnight uses the new day.
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_time->nowMs()).toLocalTime().date();
    select(kind, date_selection::presetRange(kind, today, {m_start, m_end}));
}

// The arrows turn any preset into a period.
void DateSelectorState::shift(int direction) {
    select(DateSelectorBtnTypes::period, date_selection::shifted({m_start, m_end}, direction));
}

void DateSelectorState::choosePeriod(const QDate& first, const QDate& last) {
    if (!first.isValid())
        return;
    const QDate end = last.isValid() ? last : first;
    // Callers may pass the two days in either order; the stored range runs from the earlier to the
    // later.
    select(DateSelectorBtnTypes::period, {std::min(first, end), std::max(first, end)});
}

void DateSelectorState::choosePeriodFrom(CalendarRange* calendar) {
    if (calendar)
        choosePeriod(calendar->first(), calendar->last());
}

DateSelectorResult DateSelectorState::result() const {
    return {m_type, startDate(), endDate()};
}

// The fields are set before either signal, so a handler that reads the getters sees the new range.
void DateSelectorState::select(DateSelectorBtnTypes type, date_selection::DayRange range) {
    m_type = type;
    m_start = range.first;
    m_end = range.second;
    emit stateChanged();
    emit chosen(int(m_type), startDate(), endDate());
}
