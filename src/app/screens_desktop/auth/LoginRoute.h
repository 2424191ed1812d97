#pragma once

#include "core/Export.h"

class KeyValueStore;
class Navigator;

// Gives every visit of "/login" a fresh LoginController, registered while the page is shown
// and removed when the navigator leaves the route.
PARLORA_APP_EXPORT void installLoginRoute(Navigator& navigator, KeyValueStore* store);
