#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

#include "core/http/DataResponse.h"
#include "domains/app/models/AppData.h"
#include "domains/auth/models/Service.h"
#include "domains/auth/resources/AuthApiProvider.h"

// The access token, or the services to choose from when the e-mail address belongs to several.
using SignInData = std::variant<QString, QList<api::Service>>;

class PARLORA_APP_EXPORT AuthRepository {
public:
    explicit AuthRepository(ApiProvider* api = nullptr) : m_authApiProvider(api) {}

    // 200: the token, else the "services" to choose from; 422 (wrong credentials):
    // EntityError; other errors carry the answer's status text.
    QCoro::Task<DataResponse<SignInData>> signIn(QString email, QString password,
                                                 std::optional<qint64> serviceId = {});
    // Success whenever the body holds "user" with a non-null "key", whatever the status;
    // otherwise Error "Error".
    QCoro::Task<DataResponse<AppData>> getMe();

private:
    AuthApiProvider m_authApiProvider;
};
