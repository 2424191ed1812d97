#include "main/RegistrySetup.h"

#include "core/config/AppConfig.h"
#include "core/controllers/LanguageController.h"
#include "core/controllers/LifeCycleController.h"
#include "core/controllers/ThemeController.h"
#include "core/http/ApiProvider.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"

QCoro::Task<> setUpRegistry() {
    auto& registry = Registry::instance();
    registry.findOrCreate<KeyValueStore>(
        [] { return new KeyValueStore(KeyValueStore::applicationStorePath()); }, {}, true);

    ApiProvider::registerIn(registry, QUrl(AppConfig::current().apiBaseUrl()));

    registry.findOrCreate<LifeCycleController>([] { return new LifeCycleController; }, {}, true);
    registry.findOrCreate<LanguageController>([] { return new LanguageController; }, {}, true);
    registry.findOrCreate<ThemeController>([] { return new ThemeController; }, {}, true);
    co_return;
}
