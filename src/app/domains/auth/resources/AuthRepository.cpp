#include "domains/auth/resources/AuthRepository.h"

#include "core/http/AnswerReaders.h"
#include "core/http/OutcomeRules.h"
#include "core/util/records/RecordError.h"

namespace {

SignInData signInData(const HttpAnswer& answer) {
    if (bodyObject(answer, "signIn").contains("token"))
        return readBodyField<readers::required<readers::asText>>(answer, "signIn", "token");
    return readBodyField<readers::required<readers::asRecordList<api::Service>>>(answer, "signIn",
                                                                                 "services");
}

bool holdsUserWithKey(const HttpAnswer& answer) {
    const Json& body = bodyObject(answer, "getMe");
    const auto user = body.find("user");
    if (user == body.end() || user->is_null())
        return false;
    if (!user->is_object()) {
        throw RecordError(QStringLiteral("getMe"), QStringLiteral("user"),
                          QStringLiteral("an object"), jsonKindName(&*user));
    }
    const auto key = user->find("key");
    return key != user->end() && !key->is_null();
}

AppData appData(const HttpAnswer& answer) {
    return AppData::fromJson(answer.body);
}

}  // namespace

QCoro::Task<DataResponse<SignInData>> AuthRepository::signIn(QString email, QString password,
                                                             std::optional<qint64> serviceId) {
    constexpr OutcomeRules rules{&isStatus200, true, ErrorMessage::StatusText};
    co_return toDataResponse<SignInData>(
        co_await m_authApiProvider.signIn(std::move(email), std::move(password), serviceId), rules,
        signInData);
}

QCoro::Task<DataResponse<AppData>> AuthRepository::getMe() {
    constexpr OutcomeRules rules{&holdsUserWithKey, false, ErrorMessage::Fixed};
    co_return toDataResponse<AppData>(co_await m_authApiProvider.getMe(), rules, appData);
}
