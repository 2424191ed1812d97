#pragma once

#include "core/Export.h"

class AppConfig;
class AppUpdater;
class TimeSource;

// Gives the updater the configured feed and checks it once, in the background, one second
// later, so an unreachable update server delays nothing. Without a feed there is no check.
PARLORA_APP_EXPORT void scheduleUpdateCheck(AppUpdater& updater, const AppConfig& config,
                                            TimeSource& time);
