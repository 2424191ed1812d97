/*
 * Runs quick-reply calls through the API provider and turns the raw HTTP answers into typed
 * DataResponses. Each method awaits the provider, then gives toDataResponse the possibly empty
 * answer, a set of outcome rules and a reader for the body.
 */
#include "domains/fast_message/resources/FastMessageRepository.h"

#include "core/http/OutcomeRules.h"

namespace {

constexpr OutcomeRules kFastMessageRules{&isStatus200, true, ErrorMessage::StatusText};

// Fails on a body without type or message, which the record's field list marks as required; the
// ids may be absent.
api::FastMessage storedReply(const HttpAnswer& answer) {
    return api::FastMessage::fromJson(answer.body);
}

}  // namespace

QCoro::Task<DataResponse<api::FastMessage>> FastMessageRepository::create(
    api::FastMessage fastMessage) {
    // Creation has rules of its own because it also accepts 201; update and remove share
    // kFastMessageRules.
    constexpr OutcomeRules created{&isStatus200Or201, true, ErrorMessage::StatusText};
    auto sending = m_fastMessageApiProvider.create(std::move(fastMessage));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<api::FastMessage>(answer, created, storedReply);
}

QCoro::Task<DataResponse<bool>> FastMessageRepository::update(qint64 id, QString message) {
    auto sending = m_fastMessageApiProvider.update(id, std::move(message));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kFastMessageRules, answerAccepted);
}

QCoro::Task<DataResponse<bool>> FastMessageRepository::remove(qint64 id) {
    auto sending = m_fastMessageApiProvider.remove(id);
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kFastMessageRules, answerAccepted);
}
