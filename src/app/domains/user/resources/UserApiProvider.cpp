/*
 * Reports the operator as online by sending the key and the two ids as a query string through the
 * client of a NodeApiProvider.
 */
#include "domains/user/resources/UserApiProvider.h"

#include "core/http/NodeApiProvider.h"
#include "core/http/QueryString.h"

// An empty std::function tests false, so the default argument ends up as NodeApiProvider::obtain
// and m_node can be called without a check.
UserApiProvider::UserApiProvider(std::function<NodeApiProvider&()> node)
    : m_node(node ? std::move(node) : std::function<NodeApiProvider&()>(&NodeApiProvider::obtain)) {
}

QCoro::Task<std::optional<HttpAnswer>> UserApiProvider::setOnline(QString key, qint64 serviceId,
                                                                  qint64 accountId) {
    HttpRequest request;
    request.path = QStringLiteral("/operator/setOnline");
    request.query = encodeQuery({{QStringLiteral("key"), key},
                                 {QStringLiteral("serviceId"), QString::number(serviceId)},
                                 {QStringLiteral("accountId"), QString::number(accountId)}});
    // m_node is called anew for each request, so nothing here holds on to a provider between
    // calls.
    auto sending = m_node().client().send(std::move(request));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}
