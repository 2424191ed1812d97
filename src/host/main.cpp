// The native host: creates the application and its main window, registers the native
// plug-ins, and hands over to the application code. No application logic lives here.
#include <QApplication>
#include <QQuickView>

#include <memory>

#include "HostPlugins.h"
#include "core/crash/CrashGuard.h"
#include "core/platform/PluginRegistry.h"
#include "core/util/memory/MemoryRelease.h"
#include "main/AppEntry.h"
#include "main/RendererChoice.h"

namespace {

// Hands whatever an event handler throws to the application's guard instead of ending the
// process, so the application goes on after an error nothing else caught.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        CrashGuard::run("event loop", [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    shareOneHeap();
    configureUiScale();
    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Parlora"));
    QApplication::setApplicationName(QStringLiteral("Parlora"));
    QApplication::setApplicationVersion(QStringLiteral(PARLORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("parlora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/parlora.svg")));
    QApplication::setQuitOnLastWindowClosed(true);

    // Decided before the window exists, which fixes its renderer for good.
    chooseQuickRenderer();

    // The window's initial frame and title; the application code sets its limits.
    QQuickView mainWindow;
    mainWindow.setTitle(QStringLiteral("Parlora"));
    mainWindow.resize(1280, 720);

    parloraMain(createHostPlugins(mainWindow), mainWindow);
    mainWindow.show();
    return app.exec();
}
