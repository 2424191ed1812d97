/*
 * Sends the push token to one fixed path, where the HTTP method alone tells registering from
 * removing. Both coroutines build their request with tokenRequest, await it and move out the
 * answer, which may be empty.
 */
#include "domains/fcm/resources/FcmApiProvider.h"

namespace {

HttpRequest tokenRequest(QByteArray method, const QString& token) {
    HttpRequest request;
    request.method = std::move(method);
    request.path = QStringLiteral("/chat/client/gcm");
    // toStdString() makes a UTF-8 copy, so the request keeps no reference to the caller's token.
    request.json = nlohmann::ordered_json{{"token", token.toStdString()}};
    return request;
}

}  // namespace

QCoro::Task<std::optional<HttpAnswer>> FcmApiProvider::create(QString token) {
    HttpRequest create = tokenRequest(QByteArrayLiteral("POST"), token);
    auto sending = request(std::move(create));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

QCoro::Task<std::optional<HttpAnswer>> FcmApiProvider::remove(QString token) {
    HttpRequest remove = tokenRequest(QByteArrayLiteral("DELETE"), token);
    auto sending = request(std::move(remove));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}
