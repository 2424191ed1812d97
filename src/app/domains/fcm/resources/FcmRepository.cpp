#include "domains/fcm/resources/FcmRepository.h"

#include "core/http/OutcomeRules.h"

namespace {

constexpr OutcomeRules kRules{&isStatus200, true, ErrorMessage::StatusText};

}  // namespace

QCoro::Task<DataResponse<bool>> FcmRepository::createToken(QString token) {
    co_return toDataResponse<bool>(co_await m_fcmApiProvider.create(std::move(token)), kRules,
                                   answerAccepted);
}

QCoro::Task<DataResponse<bool>> FcmRepository::deleteToken(QString token) {
    co_return toDataResponse<bool>(co_await m_fcmApiProvider.remove(std::move(token)), kRules,
                                   answerAccepted);
}
