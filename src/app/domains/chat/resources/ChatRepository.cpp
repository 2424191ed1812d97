#include "domains/chat/resources/ChatRepository.h"

#include "core/http/AnswerReaders.h"
#include "core/http/OutcomeRules.h"

namespace {

constexpr OutcomeRules kRules{};

template <class R>
R bodyRecord(const HttpAnswer& answer) {
    return R::fromJson(answer.body);
}

std::optional<QString> chatKey(const HttpAnswer& answer) {
    return readBodyField<readers::optional<readers::asText>>(answer, "visitorTalk", "key");
}

api::Chat integrationChat(const HttpAnswer& answer) {
    return readBodyField<readers::required<readers::asRecord<api::Chat>>>(
        answer, "createIntegrationChat", "chat");
}

}  // namespace

QCoro::Task<DataResponse<api::ChatClientResponse>> ChatRepository::getClient() {
    co_return toDataResponse<api::ChatClientResponse>(co_await m_chatApiProvider.getClient(),
                                                      kRules, bodyRecord<api::ChatClientResponse>);
}

QCoro::Task<DataResponse<api::ChatInfoResponse>> ChatRepository::getChatInfo(qint64 chatId) {
    co_return toDataResponse<api::ChatInfoResponse>(co_await m_chatApiProvider.getChatInfo(chatId),
                                                    kRules, bodyRecord<api::ChatInfoResponse>);
}

QCoro::Task<DataResponse<bool>> ChatRepository::sendToEmail(qint64 chatId, QString message) {
    co_return toDataResponse<bool>(
        co_await m_chatApiProvider.sendToEmail(chatId, std::move(message)), kRules, answerAccepted);
}

QCoro::Task<DataResponse<api::FileUploadResponse>> ChatRepository::uploadFile(
    qint64 chatId, Attachment attachment, UploadProgress progress) {
    co_return toDataResponse<api::FileUploadResponse>(
        co_await m_chatApiProvider.uploadFile(chatId, std::move(attachment), std::move(progress)),
        kRules, bodyRecord<api::FileUploadResponse>);
}

QCoro::Task<DataResponse<api::ChatConnectResponse>> ChatRepository::firstConnect(qint64 chatId,
                                                                                 bool firstOperator,
                                                                                 qint64 userId) {
    co_return toDataResponse<api::ChatConnectResponse>(
        co_await m_chatApiProvider.firstConnect(chatId, firstOperator, userId), kRules,
        bodyRecord<api::ChatConnectResponse>);
}

QCoro::Task<DataResponse<api::HistoryListResponse>> ChatRepository::getHistoryList(
    api::HistoryListRequest request) {
    co_return toDataResponse<api::HistoryListResponse>(
        co_await m_chatApiProvider.getHistoryList(std::move(request)), kRules,
        bodyRecord<api::HistoryListResponse>);
}

QCoro::Task<DataResponse<api::HistoryShowResponse>> ChatRepository::getChatHistory(qint64 chatId) {
    co_return toDataResponse<api::HistoryShowResponse>(
        co_await m_chatApiProvider.getChatHistory(chatId), kRules,
        bodyRecord<api::HistoryShowResponse>);
}

QCoro::Task<DataResponse<api::LeadListResponse>> ChatRepository::getLeadList(
    api::LeadListRequest request) {
    co_return toDataResponse<api::LeadListResponse>(
        co_await m_chatApiProvider.getLeadList(std::move(request)), kRules,
        bodyRecord<api::LeadListResponse>);
}

QCoro::Task<DataResponse<bool>> ChatRepository::sendToCrm(qint64 chatId, Json data) {
    co_return toDataResponse<bool>(co_await m_chatApiProvider.sendToCrm(chatId, std::move(data)),
                                   kRules, answerAccepted);
}

QCoro::Task<DataResponse<bool>> ChatRepository::visitorBlockIp(qint64 chatId) {
    co_return toDataResponse<bool>(co_await m_chatApiProvider.visitorBlockIp(chatId), kRules,
                                   answerAccepted);
}

QCoro::Task<DataResponse<bool>> ChatRepository::visitorUnblockIp(qint64 chatId) {
    co_return toDataResponse<bool>(co_await m_chatApiProvider.visitorUnblockIp(chatId), kRules,
                                   answerAccepted);
}

QCoro::Task<DataResponse<QString>> ChatRepository::visitorTalk(qint64 visitorId) {
    co_return toDataResponse<QString>(co_await m_chatApiProvider.visitorTalk(visitorId), kRules,
                                      chatKey);
}

QCoro::Task<DataResponse<api::Chat>> ChatRepository::createIntegrationChat(
    api::CreateIntegrationChatRequest request) {
    constexpr OutcomeRules rules{&isStatus200, false, ErrorMessage::BodyMessage};
    co_return toDataResponse<api::Chat>(
        co_await m_chatApiProvider.createIntegrationChat(std::move(request)), rules,
        integrationChat);
}
