/*
 * Holds the rules behind the date-range selector: the names and indexes of its kinds, the days
 * each preset covers, the step to a neighbouring range and the text of a range. The arithmetic
 * works on QDate alone; midnight() turns a day into the date-time that humanizeD() needs for the
 * text.
 */
#include "core/util/date/DateSelection.h"

QString getDateTypeFromEnum(DateSelectorBtnTypes type) {
    switch (type) {
        case DateSelectorBtnTypes::today:
            return QStringLiteral("today");
        case DateSelectorBtnTypes::yesterday:
            return QStringLiteral("yesterday");
        case DateSelectorBtnTypes::week:
            return QStringLiteral("week");
        case DateSelectorBtnTypes::month:
            return QStringLiteral("month");
        case DateSelectorBtnTypes::threeMonth:
            return QStringLiteral("3month");
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumerators.
        case DateSelectorBtnTypes::period:
            break;
    }
    return QStringLiteral("period");
}

DateSelectorBtnTypes dateSelectorTypeOf(int index) {
    // The bound relies on period being the last enumerator; a kind added behind it would read as
    // period.
    return index >= 0 && index <= int(DateSelectorBtnTypes::period) ? DateSelectorBtnTypes(index)
                                                                    : DateSelectorBtnTypes::period;
}

namespace date_selection {

DayRange presetRange(DateSelectorBtnTypes type, QDate today, DayRange current) {
    switch (type) {
        case DateSelectorBtnTypes::today:
            return {today, today};
        case DateSelectorBtnTypes::yesterday:
            return {today.addDays(-1), today.addDays(-1)};
        case DateSelectorBtnTypes::week:
            // Both ends count, so this covers eight days, and shifted() then moves it by eight.
            return {today.addDays(-7), today};
        case DateSelectorBtnTypes::month:
            // addMonths() falls back to the month's last day when needed: 31 March 2024 gives 29
            // February.
            return {today.addMonths(-1), today};
        case DateSelectorBtnTypes::threeMonth:
            return {today.addMonths(-3), today};
        case DateSelectorBtnTypes::period:
            break;
    }
    return current;
}

DayRange shifted(DayRange range, int direction) {
    // For 1 to 5 March this is 4 + 1 = 5 days, so a step forward gives 6 to 10 March, with no gap
    // or overlap.
    const qint64 days = range.first.daysTo(range.second) + 1;
    const qint64 step = direction < 0 ? -days : days;
    return {range.first.addDays(step), range.second.addDays(step)};
}

QDateTime midnight(QDate day) {
    return QDateTime(day, QTime(0, 0));
}

QString rangeText(QDate start, QDate end, const DateContext& context) {
    const QString full = QStringLiteral("d MMMM yyyyг");
    const QString endText = humanizeD(midnight(end), full, context);
    if (start == end)
        return endText;
    QString startPattern = full;
    // The start drops what it shares with the end. Months are compared only within one year, so
    // March 2023 to March 2024 keeps both dates in full.
    if (start.year() == end.year())
        startPattern =
            start.month() == end.month() ? QStringLiteral("d") : QStringLiteral("d MMMM");
    return humanizeD(midnight(start), startPattern, context) + QStringLiteral(" - ") + endText;
}

}  // namespace date_selection
