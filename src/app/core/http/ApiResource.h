#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/Export.h"
#include "core/http/HttpClient.h"

class ApiProvider;

// The common part of the REST API's providers: each sends its requests through the
// application's ApiProvider, found in the registry when first needed and kept from then on.
class PARLORA_APP_EXPORT ApiResource {
public:
    // `api` null: the registered ApiProvider.
    explicit ApiResource(ApiProvider* api = nullptr) : m_api(api) {}

protected:
    ApiProvider& api();
    // Sends one request; throws only for failures outside HTTP (an unreadable upload file).
    QCoro::Task<HttpResult> request(HttpRequest request);

    static HttpRequest jsonRequest(QByteArray method, QString path, nlohmann::ordered_json body);

private:
    ApiProvider* m_api;
};
