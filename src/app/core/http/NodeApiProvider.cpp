/*
 * Owns an HttpClient as a child object and offers one instance through the registry, whose address
 * is read from the configuration when the factory runs, so later configuration changes do not
 * reach it.
 */
#include "core/http/NodeApiProvider.h"

#include "core/config/AppConfig.h"
#include "core/registry/Registry.h"

NodeApiProvider::NodeApiProvider(HttpClientOptions options, QObject* parent)
    : QObject(parent), m_client(new HttpClient(std::move(options), this)) {}

NodeApiProvider::~NodeApiProvider() = default;

NodeApiProvider& NodeApiProvider::obtain() {
    return *Registry::instance().findOrCreate<NodeApiProvider>(
        [] {
            HttpClientOptions options;
            options.baseUrl = QUrl(AppConfig::current().chatServerBaseUrl());
            return new NodeApiProvider(std::move(options));
        },
        {}, true);
}
