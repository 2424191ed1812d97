#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/DataResponse.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/requests/CreateIntegrationChatRequest.h"
#include "domains/chat/models/requests/HistoryListRequest.h"
#include "domains/chat/models/requests/LeadListRequest.h"
#include "domains/chat/models/responses/ChatClientResponse.h"
#include "domains/chat/models/responses/ChatConnectResponse.h"
#include "domains/chat/models/responses/ChatInfoResponse.h"
#include "domains/chat/models/responses/FileUploadResponse.h"
#include "domains/chat/models/responses/HistoryListResponse.h"
#include "domains/chat/models/responses/HistoryShowResponse.h"
#include "domains/chat/models/responses/LeadListResponse.h"
#include "domains/chat/resources/ChatApiProvider.h"
#include "screens_desktop/chat/show/models/Attachment.h"

// The chat calls as DataResponses. Success needs status 200; every error carries "Error"
// except createIntegrationChat's, which carries the answer's "message" when it has one.
// A success answer whose body the reader rejects fails the call with RecordError.
class PARLORA_APP_EXPORT ChatRepository {
public:
    explicit ChatRepository(ApiProvider* api = nullptr) : m_chatApiProvider(api) {}

    QCoro::Task<DataResponse<api::ChatClientResponse>> getClient();
    QCoro::Task<DataResponse<api::ChatInfoResponse>> getChatInfo(qint64 chatId);
    QCoro::Task<DataResponse<bool>> sendToEmail(qint64 chatId, QString message);
    // Throws UnreadableFileError, before anything is sent, when the file cannot be read.
    QCoro::Task<DataResponse<api::FileUploadResponse>> uploadFile(qint64 chatId,
                                                                  Attachment attachment,
                                                                  UploadProgress progress = {});
    QCoro::Task<DataResponse<api::ChatConnectResponse>> firstConnect(qint64 chatId,
                                                                     bool firstOperator,
                                                                     qint64 userId);
    QCoro::Task<DataResponse<api::HistoryListResponse>> getHistoryList(
        api::HistoryListRequest request);
    QCoro::Task<DataResponse<api::HistoryShowResponse>> getChatHistory(qint64 chatId);
    QCoro::Task<DataResponse<api::LeadListResponse>> getLeadList(api::LeadListRequest request);
    // `data`: "name", "phone", "email", "comment".
    QCoro::Task<DataResponse<bool>> sendToCrm(qint64 chatId, Json data);
    QCoro::Task<DataResponse<bool>> visitorBlockIp(qint64 chatId);
    QCoro::Task<DataResponse<bool>> visitorUnblockIp(qint64 chatId);
    // The key of the chat the invitation opened; absent when the answer names none.
    QCoro::Task<DataResponse<QString>> visitorTalk(qint64 visitorId);
    // The new chat, read from the answer's "chat".
    QCoro::Task<DataResponse<api::Chat>> createIntegrationChat(
        api::CreateIntegrationChatRequest request);

private:
    ChatApiProvider m_chatApiProvider;
};
