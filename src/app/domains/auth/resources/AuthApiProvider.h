#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/http/ApiResource.h"

// Sign-in and the signed-in operator's data.
class PARLORA_APP_EXPORT AuthApiProvider : public ApiResource {
public:
    using ApiResource::ApiResource;

    // POST /auth/login. A failed request is logged by method, path and status (or the kind of
    // network failure), never with its body.
    QCoro::Task<std::optional<HttpAnswer>> signIn(QString email, QString password,
                                                  std::optional<qint64> serviceId);
    // The same, with the kind of network failure when no answer came.
    QCoro::Task<HttpResult> signInResult(QString email, QString password,
                                         std::optional<qint64> serviceId);
    // GET /auth/me.
    QCoro::Task<std::optional<HttpAnswer>> getMe();
};
