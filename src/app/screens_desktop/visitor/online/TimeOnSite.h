#pragma once

#include <QString>

#include <optional>

#include "core/Export.h"

// How long a visitor has been on the site, from its arrival `createdAtMs` (absent counts as the
// epoch) to `nowMs`: "hh:mm:ss", preceded by the days and their word from the first whole day
// on. An arrival later than the clock (the two clocks disagree) reads "00:00:00".
PARLORA_APP_EXPORT QString timeOnSite(std::optional<qint64> createdAtMs, qint64 nowMs);
