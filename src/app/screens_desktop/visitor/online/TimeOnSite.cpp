/*
 * Takes a span of milliseconds apart by integer division, largest unit first, and joins the parts
 * into one text.
 */
#include "screens_desktop/visitor/online/TimeOnSite.h"

#include <algorithm>
#include <limits>

#include "core/language/LocaleKeys.h"
#include "core/util/helpers/StringHelper.h"

QString timeOnSite(std::optional<qint64> createdAtMs, qint64 nowMs) {
    // Whole seconds only: 90,061,999 ms gives 90,061 s, so 1 day, 1 hour, 1 minute and 1 second.
    const qint64 seconds = std::max<qint64>(0, (nowMs - createdAtMs.value_or(0)) / 1000);
    const qint64 days = seconds / 86'400;
    const qint64 hours = (seconds - days * 86'400) / 3'600;
    const qint64 rest = seconds - days * 86'400 - hours * 3'600;
    const qint64 minutes = rest / 60;
    const QString clock = formatNumberToStringWithZero(int(hours)) + u':' +
                          formatNumberToStringWithZero(int(minutes)) + u':' +
                          formatNumberToStringWithZero(int(rest - minutes * 60));
    if (days < 1)
        return clock;
    // Only the choice of the day word needs an int; the number shown keeps all its digits.
    const int wholeDays = int(std::min<qint64>(days, std::numeric_limits<int>::max()));
    return QString::number(days) + u' ' +
           plural(wholeDays, {LocaleKeys::days0(), LocaleKeys::days1(), LocaleKeys::days2()}) +
           u' ' + clock;
}
