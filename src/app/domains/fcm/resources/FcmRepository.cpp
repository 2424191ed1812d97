/*
 * Wraps registering and removing a push token as DataResponses. Both methods move the token on to
 * the provider, await the answer and judge it by the same kFcmRules, so the two cannot differ in
 * what counts as success.
 */
#include "domains/fcm/resources/FcmRepository.h"

#include "core/http/OutcomeRules.h"

namespace {

constexpr OutcomeRules kFcmRules{&isStatus200, true, ErrorMessage::StatusText};

}  // namespace

QCoro::Task<DataResponse<bool>> FcmRepository::createToken(QString token) {
    auto sending = m_fcmApiProvider.create(std::move(token));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kFcmRules, answerAccepted);
}

QCoro::Task<DataResponse<bool>> FcmRepository::deleteToken(QString token) {
    auto sending = m_fcmApiProvider.remove(std::move(token));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kFcmRules, answerAccepted);
}
