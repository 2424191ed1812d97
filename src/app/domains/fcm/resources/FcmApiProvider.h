#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/ApiResource.h"

// Registration of the device's push token with the service.
class PARLORA_APP_EXPORT FcmApiProvider : public ApiResource {
public:
    using ApiResource::ApiResource;

    // POST /chat/client/gcm {"token"}.
    QCoro::Task<std::optional<HttpAnswer>> create(QString token);
    // DELETE /chat/client/gcm with {"token"} in the body.
    QCoro::Task<std::optional<HttpAnswer>> remove(QString token);
};
