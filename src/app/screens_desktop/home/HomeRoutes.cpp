/*
 * Ties the home pages of the root navigator to one shared home controller. Each matching route
 * gets a provider of page properties that finds or creates the controller, takes a lease on it and
 * hands it to QML as homeController. The sidebar factory passed along brings together the widget
 * check, the leads permission and the last-active text.
 */
#include "screens_desktop/home/HomeRoutes.h"

#include "core/app_routes/AppRoutes.h"
#include "core/app_routes/Navigator.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/time/TimeSource.h"
#include "core/util/date/LastUserActive.h"
#include "core/util/helpers/PermissionHelper.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/services/AppService.h"
#include "screens_desktop/home/DHomeController.h"
#include "screens_desktop/home/sidebar/SidebarController.h"

namespace {

std::unique_ptr<SidebarController> makeSidebar(AppController& app, DbService* store) {
    QPointer<AppService> service = AppService::to();
    // The check outlives this call, so it holds the service weakly: once the service is gone, each
    // widget counts as disabled.
    const auto widgetIsEnabled = [service](qint64 widgetId) {
        return service && service->widgetIsEnabled(widgetId);
    };
    const auto lastActive = [](const fire::User& user) {
        return getLastUserActive(user);
    };
    const AppData* data = app.appData();
    // The leads permission is worked out once, here; without app data the leads stay disallowed.
    return std::make_unique<SidebarController>(
        app, store, Registry::instance().find<KeyValueStore>(), widgetIsEnabled,
        data && PermissionHelper::checkPermission(data->user(), *data), lastActive);
}

}  // namespace

void installHomeRoutes(Navigator& navigator) {
    const auto provider = [](const RouteMatch&, const QVariant&) -> QVariantMap {
        AppController* app = AppController::to();
        if (!app)
            return {};
        auto& registry = Registry::instance();
        auto* home = registry.findOrCreate<DHomeController>([app, &registry] {
            DbService* store = registry.find<DbService>(DbService::kRegistryTag);
            return new DHomeController(*app, store, TimeSource::system(),
                                       [app, store] { return makeSidebar(*app, store); });
        });
        // Taken on each call, also when the controller was found rather than made, so the count
        // matches the pages that show it.
        home->acquire();
        return {{QStringLiteral("homeController"), QVariant::fromValue(home)}};
    };
    for (const AppRoute& route : AppRoutes::routes())
        if (route.page == QLatin1String("DHomePage"))
            navigator.setPagePropertiesProvider(route.name, provider);
}
