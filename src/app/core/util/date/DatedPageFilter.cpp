/*
 * Keeps the page and date range of a paged list consistent as the user changes them.
 */
#include "core/util/date/DatedPageFilter.h"

#include <algorithm>

void DatedPageFilter::startWeekBefore(qint64 nowMs) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs).toLocalTime();
    // Keeps the time of day, and leaves `dateType` and `page` as they are.
    dateStart = now.addDays(-7);
    dateEnd = now;
}

void DatedPageFilter::chooseDates(int selectorIndex, const QDateTime& start, const QDateTime& end) {
    dateType = dateSelectorTypeOf(selectorIndex);
    dateStart = start;
    dateEnd = end;
    page = 1;
}

void DatedPageFilter::choosePage(int chosen) {
    // Zero and negative pages become 1; there is no upper limit here.
    page = std::max(1, chosen);
}
