/*
 * Turns each quick-reply call into one HTTP request and hands back just the answer part of the
 * result. The three coroutines share one shape: build the request, pass it to the inherited
 * request(), await it and move the answer out. Status codes are not judged here, and an empty
 * answer goes to the caller as it is.
 */
#include "domains/fast_message/resources/FastMessageApiProvider.h"

#include "domains/fast_message/models/FastMessage.h"

namespace {

// Path of one stored reply: id 42 gives /chat/client/fast_message/42.
QString pathOf(qint64 id) {
    return QStringLiteral("/chat/client/fast_message/") + QString::number(id);
}

}  // namespace

QCoro::Task<std::optional<HttpAnswer>> FastMessageApiProvider::create(
    api::FastMessage fastMessage) {
    HttpRequest create =
        jsonRequest(QByteArrayLiteral("POST"), QStringLiteral("/chat/client/fast_message"),
                    fastMessage.toJson());
    auto sending = request(std::move(create));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

QCoro::Task<std::optional<HttpAnswer>> FastMessageApiProvider::update(qint64 id, QString message) {
    HttpRequest update =
        jsonRequest(QByteArrayLiteral("PUT"), pathOf(id), {{"message", message.toStdString()}});
    auto sending = request(std::move(update));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

QCoro::Task<std::optional<HttpAnswer>> FastMessageApiProvider::remove(qint64 id) {
    HttpRequest remove;
    remove.method = "DELETE";
    remove.path = pathOf(id);
    auto sending = request(std::move(remove));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}
