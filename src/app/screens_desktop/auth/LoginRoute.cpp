/*
 * Ties the life of a LoginController to the "/login" page: the provider makes and registers one
 * for each visit, and a route change to another pattern removes it.
 */
#include "screens_desktop/auth/LoginRoute.h"

#include <QPointer>

#include "core/app_routes/Navigator.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "screens_desktop/auth/LoginController.h"

namespace {
const QString kLoginRoute = QStringLiteral("/login");
}

void installLoginRoute(Navigator& navigator, KeyValueStore* store) {
    QPointer<KeyValueStore> kept(store);
    navigator.setPagePropertiesProvider(kLoginRoute, [kept](const RouteMatch&, const QVariant&) {
        auto& registry = Registry::instance();
        // The old controller goes before the new one is put, so typed fields and listed services
        // do not carry over.
        registry.remove<LoginController>({}, /*force=*/true);
        auto* controller = registry.put(std::make_unique<LoginController>(kept.data()));
        return QVariantMap{{QStringLiteral("loginController"), QVariant::fromValue(controller)}};
    });
    QObject::connect(&navigator, &Navigator::routeChanged, &navigator, [&navigator] {
        if (navigator.routePattern() != kLoginRoute)
            Registry::instance().remove<LoginController>({}, /*force=*/true);
    });
}
