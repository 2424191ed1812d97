#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

#include "core/Export.h"

// Milliseconds since the epoch of an ISO 8601 date ("2024-03-01") or date and time
// ("2024-03-01T10:20:30", a blank in place of the T, optional seconds, a fraction of seconds
// and an offset "Z", "+03:00", "+0300" or "+03"; the basic forms without "-" and ":" too).
// Without an offset the time is local. Fractions below a millisecond are cut, which rounds
// toward the earlier instant. Nothing when the text is no such date or names no real date.
PARLORA_APP_EXPORT std::optional<qint64> parseDateTimeMs(std::string_view text);
