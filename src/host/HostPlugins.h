#pragma once

#include <memory>

class PluginRegistry;
class QQuickView;

// Registers the Linux implementation of every native plug-in, in the host's fixed order.
std::unique_ptr<PluginRegistry> createHostPlugins(QQuickView& mainWindow);
