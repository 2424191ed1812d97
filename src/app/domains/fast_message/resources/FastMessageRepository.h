#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/DataResponse.h"
#include "domains/fast_message/models/FastMessage.h"
#include "domains/fast_message/resources/FastMessageApiProvider.h"

// Quick-reply editing as DataResponses: 422 gives EntityError, other errors carry the
// answer's status text.
class PARLORA_APP_EXPORT FastMessageRepository {
public:
    explicit FastMessageRepository(ApiProvider* api = nullptr) : m_fastMessageApiProvider(api) {}

    // Success on 200 or 201 with the reply as the service stored it (with its id).
    QCoro::Task<DataResponse<api::FastMessage>> create(api::FastMessage fastMessage);
    QCoro::Task<DataResponse<bool>> update(qint64 id, QString message);
    QCoro::Task<DataResponse<bool>> remove(qint64 id);

private:
    FastMessageApiProvider m_fastMessageApiProvider;
};
