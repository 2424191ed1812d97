/*
 * Fills the registry with the stores, the REST client and the controllers, installs the routes and
 * then starts AppController. The order carries dependencies: a step that looks something up with
 * find() relies on an earlier registration. Nothing is awaited on the way, so the steps run in one
 * go, and co_return is what makes the function a coroutine.
 */
#include "main/RegistrySetup.h"

#include "core/app_routes/Navigator.h"
#include "core/async/Detach.h"
#include "core/config/AppConfig.h"
#include "core/controllers/LanguageController.h"
#include "core/controllers/LifeCycleController.h"
#include "core/controllers/ThemeController.h"
#include "core/http/ApiProvider.h"
#include "core/platform/CredentialStore.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/libs/emoji_picker/EmojiPicker.h"
#include "domains/app/controllers/AppController.h"
#include "domains/auth/controllers/AuthController.h"
#include "screens_desktop/auth/LoginRoute.h"
#include "screens_desktop/home/HomeRoutes.h"

QCoro::Task<> setUpRegistry() {
    auto& registry = Registry::instance();
    registry.findOrCreate<KeyValueStore>(
        [] { return new KeyValueStore(KeyValueStore::applicationStorePath()); }, {}, true);
    // A second store of the same type, kept apart from the first by its tag. A lookup without a
    // tag, like the one for the login route below, means the application's own store.
    registry.findOrCreate<KeyValueStore>(
        [] { return new KeyValueStore(KeyValueStore::platformPreferencesPath()); },
        QString::fromLatin1(EmojiPicker::preferencesTag), true);

    ApiProvider::registerIn(registry, QUrl(AppConfig::current().apiBaseUrl()));

    registry.findOrCreate<LifeCycleController>([] { return new LifeCycleController; }, {}, true);
    registry.findOrCreate<LanguageController>([] { return new LanguageController; }, {}, true);
    registry.findOrCreate<ThemeController>([] { return new ThemeController; }, {}, true);
    // The plug-in registry may be absent; the factory below then gives AuthController a null
    // credential store.
    auto* plugins = registry.find<PluginRegistry>();
    registry.findOrCreate<AuthController>(
        [plugins] {
            return new AuthController(plugins ? plugins->get<CredentialStore>() : nullptr);
        },
        {}, true);
    installLoginRoute(Navigator::to(), registry.find<KeyValueStore>());
    installHomeRoutes(Navigator::to());

    auto* app = registry.findOrCreate<AppController>([] { return new AppController; }, {}, true);
    // The start is detached, so the end of setUpRegistry does not mean that init() has finished.
    detach(app->init(), "AppController.init");
    co_return;
}
