#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <utility>

#include "core/Export.h"
#include "core/util/date/Date.h"

// The range kinds of the date-range selector, in the order of its preset buttons.
enum class DateSelectorBtnTypes { today, yesterday, week, month, threeMonth, period };

// The kind as the list requests send it: "3month" for threeMonth, else the kind's own name.
PARLORA_APP_EXPORT QString getDateTypeFromEnum(DateSelectorBtnTypes type);
// The kind of an index 0 to 5; anything else reads as period.
PARLORA_APP_EXPORT DateSelectorBtnTypes dateSelectorTypeOf(int index);

// A choice of the date-range selector: its kind and the first and last day (local midnight).
struct PARLORA_APP_EXPORT DateSelectorResult {
    DateSelectorBtnTypes type = DateSelectorBtnTypes::week;
    QDateTime startDate;
    QDateTime endDate;
};

// The date arithmetic of the selector, on calendar days, so a range keeps its days across a
// change to or from summer time.
namespace date_selection {

using DayRange = std::pair<QDate, QDate>;

// The first and last day of a preset counted back from `today`; period keeps `current`.
PARLORA_APP_EXPORT DayRange presetRange(DateSelectorBtnTypes type, QDate today, DayRange current);
// The range moved by its own length (its days counted inclusively), back for a negative
// `direction`, forward otherwise.
PARLORA_APP_EXPORT DayRange shifted(DayRange range, int direction);
// The day's local midnight.
PARLORA_APP_EXPORT QDateTime midnight(QDate day);
// The middle button's text: "1 - 5 March 2024", "28 February - 5 March 2024",
// "5 March 2024" for one day; Russian adds its year mark.
PARLORA_APP_EXPORT QString rangeText(QDate start, QDate end,
                                     const DateContext& context = DateContext::current());

}  // namespace date_selection
