#pragma once

#include <memory>

#include "core/Export.h"

class PluginRegistry;
class QQuickView;

// Fixes the UI scale: one logical pixel is one device-independent pixel of the platform on
// every screen, whatever its size, and fractional device ratios pass through unrounded, so
// the 1280 x 720 window is 1280 x 720 logical pixels everywhere. Must run before the
// application object exists; the host calls it first.
extern "C++" PARLORA_APP_EXPORT void configureUiScale();

// The entry routine of the application code. The host calls it once, after creating the
// application object and the main window and registering the native plug-ins; it takes the
// plug-ins over and makes the window show the application.
extern "C++" PARLORA_APP_EXPORT void parloraMain(std::unique_ptr<PluginRegistry> plugins,
                                                 QQuickView& mainWindow);
