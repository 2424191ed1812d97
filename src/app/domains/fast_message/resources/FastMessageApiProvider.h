#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/ApiResource.h"

namespace api {
class FastMessage;
}

// Creating, editing and deleting quick replies.
class PARLORA_APP_EXPORT FastMessageApiProvider : public ApiResource {
public:
    using ApiResource::ApiResource;

    // POST /chat/client/fast_message with the reply's JSON form.
    QCoro::Task<std::optional<HttpAnswer>> create(api::FastMessage fastMessage);
    // PUT /chat/client/fast_message/<id> {"message"}.
    QCoro::Task<std::optional<HttpAnswer>> update(qint64 id, QString message);
    // DELETE /chat/client/fast_message/<id>.
    QCoro::Task<std::optional<HttpAnswer>> remove(qint64 id);
};
