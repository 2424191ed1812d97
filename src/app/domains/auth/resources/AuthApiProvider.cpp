/*
 * Sends the sign-in request and the request for the operator's data. signIn() delegates to
 * signInResult() and keeps only the answer, so the body is built and failures are logged in one
 * place. getMe() also drops the failure details, and logs nothing itself.
 */
#include "domains/auth/resources/AuthApiProvider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthApi, "parlora.api.auth")

QCoro::Task<std::optional<HttpAnswer>> AuthApiProvider::signIn(QString email, QString password,
                                                               std::optional<qint64> serviceId) {
    auto sending = signInResult(std::move(email), std::move(password), serviceId);
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

QCoro::Task<HttpResult> AuthApiProvider::signInResult(QString email, QString password,
                                                      std::optional<qint64> serviceId) {
    nlohmann::ordered_json body = {{"email", email.toStdString()},
                                   {"password", password.toStdString()}};
    // Without a chosen service the key is left out of the body, not sent as null.
    if (serviceId)
        body["service_id"] = *serviceId;
    // Kept in a named value because the failure log describes it after the request has finished.
    const HttpRequest login =
        jsonRequest(QByteArrayLiteral("POST"), QStringLiteral("/auth/login"), std::move(body));
    auto sending = request(login);
    HttpResult result = co_await sending;
    if (result.failed())
        qCWarning(lcAuthApi).noquote() << HttpClient::describe(login, result);
    co_return result;
}

QCoro::Task<std::optional<HttpAnswer>> AuthApiProvider::getMe() {
    HttpRequest me;
    me.path = QStringLiteral("/auth/me");
    auto sending = request(std::move(me));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}
