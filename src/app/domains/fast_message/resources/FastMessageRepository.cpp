#include "domains/fast_message/resources/FastMessageRepository.h"

#include "core/http/OutcomeRules.h"

namespace {

constexpr OutcomeRules kRules{&isStatus200, true, ErrorMessage::StatusText};

api::FastMessage storedReply(const HttpAnswer& answer) {
    return api::FastMessage::fromJson(answer.body);
}

}  // namespace

QCoro::Task<DataResponse<api::FastMessage>> FastMessageRepository::create(
    api::FastMessage fastMessage) {
    constexpr OutcomeRules created{&isStatus200Or201, true, ErrorMessage::StatusText};
    co_return toDataResponse<api::FastMessage>(
        co_await m_fastMessageApiProvider.create(std::move(fastMessage)), created, storedReply);
}

QCoro::Task<DataResponse<bool>> FastMessageRepository::update(qint64 id, QString message) {
    co_return toDataResponse<bool>(co_await m_fastMessageApiProvider.update(id, std::move(message)),
                                   kRules, answerAccepted);
}

QCoro::Task<DataResponse<bool>> FastMessageRepository::remove(qint64 id) {
    co_return toDataResponse<bool>(co_await m_fastMessageApiProvider.remove(id), kRules,
                                   answerAccepted);
}
