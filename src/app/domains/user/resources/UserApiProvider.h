#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/http/HttpAnswer.h"

class NodeApiProvider;

// The operator's presence on the chat server.
class PARLORA_APP_EXPORT UserApiProvider {
public:
    // `node` gives the chat server's client for each call; the registered one by default.
    explicit UserApiProvider(std::function<NodeApiProvider&()> node = {});

    // GET /operator/setOnline?key=…&serviceId=…&accountId=… on the chat server, no token.
    QCoro::Task<std::optional<HttpAnswer>> setOnline(QString key, qint64 serviceId,
                                                     qint64 accountId);

private:
    std::function<NodeApiProvider&()> m_node;
};
