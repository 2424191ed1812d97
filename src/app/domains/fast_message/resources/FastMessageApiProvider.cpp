#include "domains/fast_message/resources/FastMessageApiProvider.h"

#include "domains/fast_message/models/FastMessage.h"

namespace {

QString pathOf(qint64 id) {
    return QStringLiteral("/chat/client/fast_message/") + QString::number(id);
}

}  // namespace

QCoro::Task<std::optional<HttpAnswer>> FastMessageApiProvider::create(
    api::FastMessage fastMessage) {
    HttpRequest create =
        jsonRequest(QByteArrayLiteral("POST"), QStringLiteral("/chat/client/fast_message"),
                    fastMessage.toJson());
    co_return (co_await request(std::move(create))).answer;
}

QCoro::Task<std::optional<HttpAnswer>> FastMessageApiProvider::update(qint64 id, QString message) {
    HttpRequest update =
        jsonRequest(QByteArrayLiteral("PUT"), pathOf(id), {{"message", message.toStdString()}});
    co_return (co_await request(std::move(update))).answer;
}

QCoro::Task<std::optional<HttpAnswer>> FastMessageApiProvider::remove(qint64 id) {
    HttpRequest remove;
    remove.method = "DELETE";
    remove.path = pathOf(id);
    co_return (co_await request(std::move(remove))).answer;
}
