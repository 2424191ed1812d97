/*
 * Builds the registry through which the application reaches the desktop. Each entry pairs an
 * interface from core/platform, given as the template argument, with a Linux class created on the
 * spot and a name. The application object must exist and carry its version before this runs, and
 * the main window must already be created, as main arranges.
 */
#include "HostPlugins.h"

#include <QCoreApplication>
#include <QQuickView>

#include "core/platform/AnalyticsClient.h"
#include "core/platform/AppHotkeys.h"
#include "core/platform/AppPackageInfo.h"
#include "core/platform/AppUpdater.h"
#include "core/platform/CredentialStore.h"
#include "core/platform/FileSystemPaths.h"
#include "core/platform/KeepAwake.h"
#include "core/platform/LauncherBadge.h"
#include "core/platform/LocalNotifier.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/PushMessaging.h"
#include "core/platform/SaveFileDialog.h"
#include "core/platform/TrayIcon.h"
#include "core/platform/WindowControl.h"
#include "plugins/AppcastUpdater.h"
#include "plugins/EventFilterAppHotkeys.h"
#include "plugins/FreedesktopNotifier.h"
#include "plugins/KeychainCredentialStore.h"
#include "plugins/LinuxFileSystemPaths.h"
#include "plugins/LinuxPackageInfo.h"
#include "plugins/LoggingAnalyticsClient.h"
#include "plugins/NullPushMessaging.h"
#include "plugins/QuickWindowControl.h"
#include "plugins/ScreenSaverKeepAwake.h"
#include "plugins/SystemTrayIcon.h"
#include "plugins/UnityLauncherBadge.h"
#include "plugins/WidgetSaveFileDialog.h"

// The window is only borrowed and stays the caller's.
std::unique_ptr<PluginRegistry> createHostPlugins(QQuickView& mainWindow) {
    // The registry takes over each plug-in through its unique_ptr, so nothing here is left to
    // delete.
    auto plugins = std::make_unique<PluginRegistry>();
    // The fixed order of the native plug-ins; those that Linux does not have yet are added in
    // their place as they come.
    plugins->add<AppUpdater>(
        QStringLiteral("updater"),
        std::make_unique<AppcastUpdater>(QCoreApplication::applicationVersion()));
    plugins->add<PushMessaging>(QStringLiteral("push_messaging"),
                                std::make_unique<NullPushMessaging>());
    plugins->add<LauncherBadge>(QStringLiteral("app_badge"),
                                std::make_unique<UnityLauncherBadge>());
    // Construction only stores the bus; the notifier connects to the server's signals and asks for
    // its capabilities in initialize.
    plugins->add<LocalNotifier>(QStringLiteral("local_notifier"),
                                std::make_unique<FreedesktopNotifier>());
    // The analytics service has no desktop client: this one logs what it would report.
    plugins->add<AnalyticsClient>(QStringLiteral("analytics"),
                                  std::make_unique<LoggingAnalyticsClient>());
    // The version is read at this moment, so one set later would reach neither this plug-in nor
    // the updater. The build number is a macro that must expand to a string literal, as
    // QStringLiteral accepts nothing else.
    plugins->add<AppPackageInfo>(
        QStringLiteral("package_info"),
        std::make_unique<LinuxPackageInfo>(QCoreApplication::applicationVersion(),
                                           QStringLiteral(PARLORA_BUILD_NUMBER)));
    plugins->add<FileSystemPaths>(QStringLiteral("path_provider"),
                                  std::make_unique<LinuxFileSystemPaths>());
    plugins->add<SaveFileDialog>(QStringLiteral("file_saver"),
                                 std::make_unique<WidgetSaveFileDialog>());
    plugins->add<CredentialStore>(QStringLiteral("credential_store"),
                                  std::make_unique<KeychainCredentialStore>());
    plugins->add<TrayIcon>(QStringLiteral("tray_manager"), std::make_unique<SystemTrayIcon>());
    plugins->add<KeepAwake>(QStringLiteral("wakelock"), std::make_unique<ScreenSaverKeepAwake>());
    plugins->add<AppHotkeys>(QStringLiteral("hotkey_manager"),
                             std::make_unique<EventFilterAppHotkeys>());
    // The one plug-in here that is given the window, and the reason this function takes a
    // parameter.
    plugins->add<WindowControl>(QStringLiteral("window_manager"),
                                std::make_unique<QuickWindowControl>(mainWindow));
    // Ownership of the registry and its plug-ins passes to the caller; main hands it straight on
    // to parloraMain.
    return plugins;
}
