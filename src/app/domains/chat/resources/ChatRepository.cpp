/*
 * Runs each chat call through ChatApiProvider and turns the raw answer into a DataResponse. The
 * methods share one shape: start the request, await the optional answer, then pass it to
 * toDataResponse with the outcome rules and a function that reads the body. That function is a
 * whole-record reader, a reader of one field, or answerAccepted where the caller needs just a
 * bool. After the await the methods use only their own locals and the constants and functions of
 * this file and its headers.
 */
#include "domains/chat/resources/ChatRepository.h"

#include "core/http/AnswerReaders.h"
#include "core/http/OutcomeRules.h"

namespace {

// The default rules, used by every call except createIntegrationChat, so a change here alters the
// outcome of all the others.
constexpr OutcomeRules kRules{};

// Reads the whole body as one record. It is passed to toDataResponse uncalled, with R spelled out,
// so the body is not parsed into a record before the answer is handed over.
template <class R>
R bodyRecord(const HttpAnswer& answer) {
    return R::fromJson(answer.bodyNode());
}

// Reads one field instead of a whole record. The optional reader lets an answer without "key"
// through, which visitorTalk reports as absent data.
std::optional<QString> chatKey(const HttpAnswer& answer) {
    return readBodyField<readers::optional<readers::asText>>(answer, "visitorTalk", "key");
}

// Unlike chatKey, this uses a required reader: an answer without "chat" is rejected, as there
// would be no chat to return.
api::Chat integrationChat(const HttpAnswer& answer) {
    return readBodyField<readers::required<readers::asRecord<api::Chat>>>(
        answer, "createIntegrationChat", "chat");
}

}  // namespace

QCoro::Task<DataResponse<api::ChatClientResponse>> ChatRepository::getClient() {
    auto sending = m_chatApiProvider.getClient();
    // The answer may be empty here. It goes to toDataResponse unchecked, as in the methods below,
    // so the optional must not be dereferenced before that.
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<api::ChatClientResponse>(answer, kRules,
                                                      bodyRecord<api::ChatClientResponse>);
}

QCoro::Task<DataResponse<api::ChatInfoResponse>> ChatRepository::getChatInfo(qint64 chatId) {
    auto sending = m_chatApiProvider.getChatInfo(chatId);
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<api::ChatInfoResponse>(answer, kRules,
                                                    bodyRecord<api::ChatInfoResponse>);
}

QCoro::Task<DataResponse<bool>> ChatRepository::sendToEmail(qint64 chatId, QString message) {
    auto sending = m_chatApiProvider.sendToEmail(chatId, std::move(message));
    std::optional<HttpAnswer> answer = co_await sending;
    // The body is not made into a record; answerAccepted supplies the bool.
    co_return toDataResponse<bool>(answer, kRules, answerAccepted);
}

QCoro::Task<DataResponse<api::FileUploadResponse>> ChatRepository::uploadFile(
    qint64 chatId, Attachment attachment, UploadProgress progress) {
    // The attachment and the progress callback are moved on, so neither may be used after this
    // line.
    auto sending = m_chatApiProvider.uploadFile(chatId, std::move(attachment), std::move(progress));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<api::FileUploadResponse>(answer, kRules,
                                                      bodyRecord<api::FileUploadResponse>);
}

QCoro::Task<DataResponse<api::ChatConnectResponse>> ChatRepository::firstConnect(qint64 chatId,
                                                                                 bool firstOperator,
                                                                                 qint64 userId) {
    auto sending = m_chatApiProvider.firstConnect(chatId, firstOperator, userId);
    std::optional<HttpAnswer> answer = co_await sending;
    // The record's own success flag is not looked at here; the caller has to check it to learn
    // whether the operator may join.
    co_return toDataResponse<api::ChatConnectResponse>(answer, kRules,
                                                       bodyRecord<api::ChatConnectResponse>);
}

QCoro::Task<DataResponse<api::HistoryListResponse>> ChatRepository::getHistoryList(
    api::HistoryListRequest request) {
    auto sending = m_chatApiProvider.getHistoryList(std::move(request));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<api::HistoryListResponse>(answer, kRules,
                                                       bodyRecord<api::HistoryListResponse>);
}

QCoro::Task<DataResponse<api::HistoryShowResponse>> ChatRepository::getChatHistory(qint64 chatId) {
    auto sending = m_chatApiProvider.getChatHistory(chatId);
    std::optional<HttpAnswer> answer = co_await sending;
    // One record reader covers the chat, its messages, users and visit, so a fault in a required
    // part rejects the whole answer.
    co_return toDataResponse<api::HistoryShowResponse>(answer, kRules,
                                                       bodyRecord<api::HistoryShowResponse>);
}

QCoro::Task<DataResponse<api::LeadListResponse>> ChatRepository::getLeadList(
    api::LeadListRequest request) {
    auto sending = m_chatApiProvider.getLeadList(std::move(request));
    std::optional<HttpAnswer> answer = co_await sending;
    // The request's page and filter are not kept in the response, so a caller that pages through
    // leads must remember them.
    co_return toDataResponse<api::LeadListResponse>(answer, kRules,
                                                    bodyRecord<api::LeadListResponse>);
}

QCoro::Task<DataResponse<bool>> ChatRepository::sendToCrm(qint64 chatId, Json data) {
    auto sending = m_chatApiProvider.sendToCrm(chatId, std::move(data));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kRules, answerAccepted);
}

QCoro::Task<DataResponse<bool>> ChatRepository::visitorBlockIp(qint64 chatId) {
    auto sending = m_chatApiProvider.visitorBlockIp(chatId);
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kRules, answerAccepted);
}

// The mirror of visitorBlockIp: same argument, same rules and same reading of the answer, with
// only the provider call differing.
QCoro::Task<DataResponse<bool>> ChatRepository::visitorUnblockIp(qint64 chatId) {
    auto sending = m_chatApiProvider.visitorUnblockIp(chatId);
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<bool>(answer, kRules, answerAccepted);
}

QCoro::Task<DataResponse<QString>> ChatRepository::visitorTalk(qint64 visitorId) {
    auto sending = m_chatApiProvider.visitorTalk(visitorId);
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<QString>(answer, kRules, chatKey);
}

QCoro::Task<DataResponse<api::Chat>> ChatRepository::createIntegrationChat(
    api::CreateIntegrationChatRequest request) {
    // Replaces kRules for this call: status 200 is still the test, but the error text is taken
    // from the body.
    constexpr OutcomeRules rules{&isStatus200, false, ErrorMessage::BodyMessage};
    auto sending = m_chatApiProvider.createIntegrationChat(std::move(request));
    std::optional<HttpAnswer> answer = co_await sending;
    co_return toDataResponse<api::Chat>(answer, rules, integrationChat);
}
