#include "main/AppEntry.h"

#include <QQuickView>
#include <QUrl>

#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"

void parloraMain(std::unique_ptr<PluginRegistry> plugins, QQuickView& mainWindow) {
    Registry::instance().put(std::move(plugins), {}, true);
    mainWindow.setResizeMode(QQuickView::SizeRootObjectToView);
    mainWindow.setSource(QUrl(QStringLiteral("qrc:/Parlora/Main.qml")));
}
