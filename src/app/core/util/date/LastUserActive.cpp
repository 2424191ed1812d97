/*
 * Builds a person's last-activity line, taking the first case that applies: no known activity,
 * online, or last seen.
 */
#include "core/util/date/LastUserActive.h"

#include "core/language/LocaleKeys.h"

namespace {
constexpr qint64 kHourMs = 3'600'000;
}

QString getLastUserActive(const fire::User& user, const DateContext& context) {
    // Checked before online(), so a person online without a known time still gets an empty text.
    const auto lastActiveAt = user.lastActiveAt();
    if (!lastActiveAt)
        return {};
    if (user.online())
        return LocaleKeys::nowOnline();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(*lastActiveAt).toLocalTime();
    // Whole hours, truncated: 2 h 59 min still reads as a relative phrase.
    const qint64 hours = (context.now.toMSecsSinceEpoch() - *lastActiveAt) / kHourMs;
    // Both patterns are passed because humanize() without them would leave out the year of older
    // dates.
    const QString ago = hours >= 3
                            ? humanize(when, getFormatWithLanguage(context.language),
                                       getPrevYearFormatWithLanguage(context.language), context)
                            : humanizeFromNow(when, context);
    return LocaleKeys::lastSeen() + QLatin1Char(' ') + ago;
}
