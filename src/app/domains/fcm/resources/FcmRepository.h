#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/DataResponse.h"
#include "domains/fcm/resources/FcmApiProvider.h"

class PARLORA_APP_EXPORT FcmRepository {
public:
    explicit FcmRepository(ApiProvider* api = nullptr) : m_fcmApiProvider(api) {}

    // Success carries true; 422 gives EntityError; other errors the answer's status text.
    QCoro::Task<DataResponse<bool>> createToken(QString token);
    QCoro::Task<DataResponse<bool>> deleteToken(QString token);

private:
    FcmApiProvider m_fcmApiProvider;
};
