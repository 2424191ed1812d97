#pragma once

#include <QCoro/QCoroTask>

#include "core/Export.h"

// Registers the application-wide services and controllers, once, in their fixed order:
//   1. the application's key-value store;
//   2. the REST client;
//   3. LifeCycleController, LanguageController, ThemeController, then AuthController;
//   4. AppController;
//   5. AppController's own start (not awaited).
// Each registered controller initialises as it is registered. The caller does not wait.
PARLORA_APP_EXPORT QCoro::Task<> setUpRegistry();
