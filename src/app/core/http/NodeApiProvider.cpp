#include "core/http/NodeApiProvider.h"

#include <stdexcept>

#include "core/registry/Registry.h"

NodeApiProvider::NodeApiProvider(HttpClientOptions options, QObject* parent)
    : QObject(parent), m_client(new HttpClient(std::move(options), this)) {}

NodeApiProvider::~NodeApiProvider() = default;

NodeApiProvider& NodeApiProvider::obtain() {
    auto* provider = Registry::instance().find<NodeApiProvider>();
    if (!provider)
        throw std::logic_error("NodeApiProvider is not registered");
    return *provider;
}
