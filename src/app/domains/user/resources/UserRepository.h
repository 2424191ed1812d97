#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/DataResponse.h"
#include "core/util/records/Json.h"
#include "domains/user/resources/UserApiProvider.h"

class TimeSource;

class PARLORA_APP_EXPORT UserRepository {
public:
    explicit UserRepository(UserApiProvider provider = UserApiProvider(),
                            const TimeSource* time = nullptr);

    // The presence heartbeat. Success carries the answer's JSON object (absent for a null
    // body). Logs "setOnline" with the local time whatever the outcome.
    QCoro::Task<DataResponse<Json>> setOnline(QString key, qint64 serviceId, qint64 accountId);

private:
    UserApiProvider m_userApiProvider;
    const TimeSource* m_time;
};
