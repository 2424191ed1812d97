#include "HostPlugins.h"

#include "core/platform/PluginRegistry.h"

std::unique_ptr<PluginRegistry> createHostPlugins(QQuickView& mainWindow) {
    auto plugins = std::make_unique<PluginRegistry>();
    return plugins;
}
