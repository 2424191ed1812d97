#pragma once

#include <QDateTime>

#include "core/Export.h"
#include "core/util/date/DateSelection.h"

// The page and date range a paged list of the past (history, leads) asks the service for.
struct PARLORA_APP_EXPORT DatedPageFilter {
    int page = 1;
    DateSelectorBtnTypes dateType = DateSelectorBtnTypes::week;
    QDateTime dateStart;
    QDateTime dateEnd;

    // The week up to `nowMs` (local time), as the lists first open.
    void startWeekBefore(qint64 nowMs);
    // A range chosen in the date selector (`selectorIndex` as its buttons count); a new range
    // starts again at page 1.
    void chooseDates(int selectorIndex, const QDateTime& start, const QDateTime& end);
    // A page chosen in the paginator; never before the first.
    void choosePage(int chosen);
};
