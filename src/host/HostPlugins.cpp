#include "HostPlugins.h"

#include "core/platform/CredentialStore.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/PushMessaging.h"
#include "plugins/KeychainCredentialStore.h"
#include "plugins/NullPushMessaging.h"

std::unique_ptr<PluginRegistry> createHostPlugins(QQuickView& mainWindow) {
    auto plugins = std::make_unique<PluginRegistry>();
    plugins->add<PushMessaging>(QStringLiteral("push_messaging"),
                                std::make_unique<NullPushMessaging>());
    plugins->add<CredentialStore>(QStringLiteral("credential_store"),
                                  std::make_unique<KeychainCredentialStore>());
    return plugins;
}
