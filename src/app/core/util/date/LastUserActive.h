#pragma once

#include <QString>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/date/Date.h"

// The last-activity line of a person (operator or visitor): "" without a known last
// activity, "now online" while online, else "last seen" with how long ago (under three hours)
// or the date and time. Shown under operators in the sidebar and in the chat information.
PARLORA_APP_EXPORT QString getLastUserActive(const fire::User& user,
                                             const DateContext& context = DateContext::current());
