#pragma once

#include "core/Export.h"

class Navigator;

// Gives every home page (the root routes other than "/splash" and "/login") the registered
// DHomeController, made when none is registered, with a lease that the page returns when it
// goes away.
PARLORA_APP_EXPORT void installHomeRoutes(Navigator& navigator);
