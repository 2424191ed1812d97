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
    // A longer token is refused: no service issues one, and it would travel in every header.
    static constexpr qsizetype kMaxTokenLength = 4096;

    explicit AuthRepository(ApiProvider* api = nullptr) : m_authApiProvider(api) {}

    // 200: the token, else the "services" to choose from; 422 with field messages (wrong
    // credentials): EntityError. Every other answer, also a 200 whose body cannot be read or
    // whose token is empty or too long, is an Error with the answer's status text. No answer:
    // ConnectivityError, marked when the server's certificate was rejected.
    QCoro::Task<DataResponse<SignInData>> signIn(QString email, QString password,
                                                 std::optional<qint64> serviceId = {});
    // The status first: only a 200 can be a success, and only when its body holds "user" with
    // a non-null "key" and reads as the operator's data. Everything else, an unreadable body
    // included, is Error "Error"; no answer is ConnectivityError.
    QCoro::Task<DataResponse<AppData>> getMe();

private:
    AuthApiProvider m_authApiProvider;
};
