#pragma once

#include <memory>

#include "core/Export.h"

class PluginRegistry;
class QQuickView;

// The entry routine of the application code. The host calls it once, after creating the
// application object and the main window and registering the native plug-ins; it takes the
// plug-ins over and makes the window show the application.
extern "C++" PARLORA_APP_EXPORT void parloraMain(std::unique_ptr<PluginRegistry> plugins,
                                                 QQuickView& mainWindow);
