// The native host: creates the application and its main window, registers the native
// plug-ins, and hands over to the application code. No application logic lives here.
#include <QApplication>
#include <QQuickView>

#include <memory>

#include "HostPlugins.h"
#include "core/platform/PluginRegistry.h"
#include "main/AppEntry.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Parlora"));
    QApplication::setApplicationName(QStringLiteral("Parlora"));
    QApplication::setApplicationVersion(QStringLiteral(PARLORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("parlora"));
    QApplication::setQuitOnLastWindowClosed(true);

    QQuickView mainWindow;
    mainWindow.setTitle(QStringLiteral("Parlora"));
    mainWindow.resize(1280, 720);

    parloraMain(createHostPlugins(mainWindow), mainWindow);
    mainWindow.show();
    return app.exec();
}
