/*
 * Sends requests through the shared provider, looked up on first use and then cached as a plain
 * pointer, so the provider must outlive this object.
 */
#include "core/http/ApiResource.h"

#include "core/http/ApiProvider.h"

ApiProvider& ApiResource::api() {
    if (!m_api)
        m_api = &ApiProvider::registered();
    return *m_api;
}

// A missing provider's logic_error reaches the caller on co_await.
QCoro::Task<HttpResult> ApiResource::request(HttpRequest request) {
    auto sending = api().client().send(std::move(request));
    HttpResult result = co_await sending;
    co_return result;
}

HttpRequest ApiResource::jsonRequest(QByteArray method, QString path, nlohmann::ordered_json body) {
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.json = std::move(body);
    return request;
}
