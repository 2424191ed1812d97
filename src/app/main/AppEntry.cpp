#include "main/AppEntry.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QUrl>

#include "core/app_routes/AppRoutes.h"
#include "core/app_routes/Navigator.h"
#include "core/async/Detach.h"
#include "core/config/AppConfig.h"
#include "core/crash/CrashGuard.h"
#include "core/crash/SentryCrashReporter.h"
#include "core/language/Localization.h"
#include "core/platform/AppPackageInfo.h"
#include "core/platform/AppUpdater.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/WindowControl.h"
#include "core/registry/Registry.h"
#include "core/time/TimeSource.h"
#include "main/AfterFirstFrame.h"
#include "main/MyApp.h"
#include "main/RegistrySetup.h"
#include "main/StartupProbe.h"
#include "main/UpdateCheck.h"

namespace {

// How long the start-up waits for the first frame before going on without it.
constexpr int kFirstFrameWaitMs = 500;

void initCrashReporter(const PluginRegistry& platform) {
    SentryCrashReporter::Options options;
    options.dsn = AppConfig::current().crashDsn();
    options.tracesSampleRate = 1.0;
    if (const auto* package = platform.get<AppPackageInfo>()) {
        options.version = package->version();
        options.build = package->buildNumber();
    }
    Registry::instance().put<CrashReporter>(
        std::make_unique<SentryCrashReporter>(std::move(options)), {}, true);
}

// Builds the root and shows it. Certificate checking stays as the platform does it: no
// process-wide override is installed.
void initApp(PluginRegistry& platform, QQuickView& mainWindow) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Registry::instance().put(
        std::make_unique<MyApp>(platform.get<WindowControl>(), platform.get<AppUpdater>()), {},
        true);
    Navigator::to().offAllNamed(AppRoutes::initialRoute());

    installStartupProbe(mainWindow);
    mainWindow.engine()->addImportPath(QStringLiteral("qrc:/"));
    mainWindow.setResizeMode(QQuickView::SizeRootObjectToView);
    mainWindow.setSource(QUrl(QStringLiteral("qrc:/Parlora/Main.qml")));
    for (const auto& error : mainWindow.errors()) CrashGuard::report(error.toString(), "Main.qml");

    // The stores, controllers, desktop service and the sign-in start once the splash is on
    // screen: the first frame needs none of them.
    runAfterFirstFrame(mainWindow, TimeSource::system(), kFirstFrameWaitMs,
                       [] { detach(setUpRegistry(), "registry set-up"); });
}

// Runs the rest of the start under the guard, which receives every error that nothing else
// catches for the life of the application.
void initWithSentry(PluginRegistry& platform, QQuickView& mainWindow) {
    CrashGuard::run("start-up", [&] {
        initCrashReporter(platform);
        initApp(platform, mainWindow);
    });
}

}  // namespace

void configureUiScale() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void parloraMain(std::unique_ptr<PluginRegistry> plugins, QQuickView& mainWindow) {
    auto& platform = *Registry::instance().put(std::move(plugins), {}, true);
    const AppConfig& config = AppConfig::current();

    if (auto* updater = platform.get<AppUpdater>())
        scheduleUpdateCheck(*updater, config, TimeSource::system());

    if (auto* window = platform.get<WindowControl>()) {
        window->setMinimumSize(QSize(1280, 640));
        window->setSize(QSize(1280, 720));
    }

    Localization::install();

    initWithSentry(platform, mainWindow);
}
