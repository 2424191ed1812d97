/*
 * Turns HTTP answers into DataResponse values for the sign-in and for the operator's data. The two
 * coroutines only await the request; signInOutcome() and getMeOutcome() then choose the status
 * from the finished result. Readers report a bad body by throwing, and both outcome functions
 * catch that and answer with an Error, so callers look at the status instead of handling
 * exceptions for unreadable bodies.
 */
#include "domains/auth/resources/AuthRepository.h"

#include <QLoggingCategory>

#include "core/http/AnswerReaders.h"
#include "core/http/OutcomeRules.h"
#include "core/util/records/RecordError.h"

Q_LOGGING_CATEGORY(lcAuth, "parlora.auth")

namespace {

// Throws RecordError unless the token has 1 to 4096 characters; `what` names the call in the
// error. The message carries only the length, never the token: one of 5000 characters is reported
// as "5000 characters".
void checkToken(const QString& token, const char* what) {
    if (token.isEmpty() || token.size() > AuthRepository::kMaxTokenLength) {
        throw RecordError(
            QString::fromLatin1(what), QStringLiteral("token"),
            QStringLiteral("a token of 1 to %1 characters").arg(AuthRepository::kMaxTokenLength),
            QStringLiteral("%1 characters").arg(token.size()));
    }
}

SignInData signInData(const HttpAnswer& answer) {
    // The presence of the key decides the case. A null or unreadable `token` is therefore an error
    // and does not fall back to the services, and a body with both keys yields the token.
    if (bodyObject(answer, "signIn").contains("token")) {
        QString token =
            readBodyField<readers::required<readers::asText>>(answer, "signIn", "token");
        checkToken(token, "signIn");
        return token;
    }
    return readBodyField<readers::required<readers::asRecordList<api::Service>>>(answer, "signIn",
                                                                                 "services");
}

// The field messages of a 422, when it really carries some: an HTML page or an empty object
// answered with 422 says nothing about the credentials.
std::optional<EntityErrorResponse> fieldErrors(const HttpAnswer& answer) {
    if (!answer.body.is_object())
        return std::nullopt;
    // Unreadable messages are logged and treated like missing ones, so the caller reports a plain
    // Error instead of an EntityError.
    try {
        EntityErrorResponse errors = EntityErrorResponse::fromJson(answer.body);
        if (errors.errors() && !errors.errors()->isEmpty())
            return errors;
    } catch (const RecordError& error) {
        qCWarning(lcAuth) << "signIn: unreadable field messages:" << error.what();
    }
    return std::nullopt;
}

// Maps a finished sign-in request to its status. Only the two good cases return from inside their
// branches; an unreadable 200 and a 422 without field messages fall through to the common Error at
// the end.
DataResponse<SignInData> signInOutcome(const HttpResult& result) {
    DataResponse<SignInData> response;
    if (!result.answer) {
        response.status = Status::ConnectivityError;
        // Lets the caller tell a rejected certificate from an ordinary lost connection, as both
        // share this status.
        response.certificateRejected = result.certificateRejected();
        return response;
    }
    const HttpAnswer& answer = *result.answer;
    if (answer.status == 200) {
        try {
            response.data = signInData(answer);
            response.status = Status::Success;
            return response;
        } catch (const std::exception& error) {
            qCWarning(lcAuth) << "signIn: unreadable answer:" << error.what();
        }
    } else if (answer.status == 422) {
        if (auto errors = fieldErrors(answer)) {
            response.status = Status::EntityError;
            response.entityError = std::move(errors);
            return response;
        }
    }
    response.status = Status::Error;
    response.message = answer.statusText;
    return response;
}

DataResponse<AppData> getMeOutcome(const std::optional<HttpAnswer>& answer) {
    DataResponse<AppData> response;
    if (!answer) {
        response.status = Status::ConnectivityError;
        return response;
    }
    // The failure is filled in first, so each early return and the catch below yield a complete
    // Error. Success replaces it only after every check has passed.
    response.status = Status::Error;
    response.message = QStringLiteral("Error");
    if (answer->status != 200) {
        qCInfo(lcAuth) << "getMe: answered" << answer->status;
        return response;
    }
    try {
        const Json& body = bodyObject(*answer, "getMe");
        const auto user = body.find("user");
        if (user == body.end() || !user->is_object()) {
            qCWarning(lcAuth) << "getMe: the answer holds no operator";
            return response;
        }
        // Checked on the raw JSON because api::User accepts a missing key, so parsing alone would
        // let such an operator through.
        const auto key = user->find("key");
        if (key == user->end() || key->is_null()) {
            qCWarning(lcAuth) << "getMe: the operator has no key";
            return response;
        }
        AppData data = AppData::fromJson(answer->body);
        // Runs before the status changes, so a token of unfit length leaves the Error in place.
        checkToken(data.token(), "getMe");
        response.status = Status::Success;
        // Removes the "Error" text set in advance, which would otherwise accompany a success.
        response.message.reset();
        response.data = std::move(data);
    } catch (const std::exception& error) {
        qCWarning(lcAuth) << "getMe: unreadable answer:" << error.what();
    }
    return response;
}

}  // namespace

QCoro::Task<DataResponse<SignInData>> AuthRepository::signIn(QString email, QString password,
                                                             std::optional<qint64> serviceId) {
    auto sending = m_authApiProvider.signInResult(std::move(email), std::move(password), serviceId);
    const HttpResult result = co_await sending;
    co_return signInOutcome(result);
}

QCoro::Task<DataResponse<AppData>> AuthRepository::getMe() {
    auto asking = m_authApiProvider.getMe();
    const std::optional<HttpAnswer> answer = co_await asking;
    co_return getMeOutcome(answer);
}
