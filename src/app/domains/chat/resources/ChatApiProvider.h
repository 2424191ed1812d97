#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/ApiResource.h"
#include "core/util/records/Json.h"

class Attachment;

namespace api {
class CreateIntegrationChatRequest;
class HistoryListRequest;
class LeadListRequest;
}  // namespace api

// The REST calls about chats, visitors, the archive and leads. Ids are the REST ids.
class PARLORA_APP_EXPORT ChatApiProvider : public ApiResource {
public:
    using ApiResource::ApiResource;

    QCoro::Task<std::optional<HttpAnswer>> getClient();
    QCoro::Task<std::optional<HttpAnswer>> getChatInfo(qint64 chatId);
    QCoro::Task<std::optional<HttpAnswer>> sendToEmail(qint64 chatId, QString message);
    // Streams the attachment's file, telling `progress` as it goes out; throws
    // UnreadableFileError before sending when it cannot be read.
    QCoro::Task<std::optional<HttpAnswer>> uploadFile(qint64 chatId, Attachment attachment,
                                                      UploadProgress progress = {});
    QCoro::Task<std::optional<HttpAnswer>> firstConnect(qint64 chatId, bool firstOperator,
                                                        qint64 userId);
    QCoro::Task<std::optional<HttpAnswer>> getHistoryList(api::HistoryListRequest request);
    QCoro::Task<std::optional<HttpAnswer>> getChatHistory(qint64 chatId);
    QCoro::Task<std::optional<HttpAnswer>> getLeadList(api::LeadListRequest request);
    QCoro::Task<std::optional<HttpAnswer>> sendToCrm(qint64 chatId, Json data);
    QCoro::Task<std::optional<HttpAnswer>> visitorBlockIp(qint64 chatId);
    QCoro::Task<std::optional<HttpAnswer>> visitorUnblockIp(qint64 chatId);
    QCoro::Task<std::optional<HttpAnswer>> visitorTalk(qint64 visitorId);
    QCoro::Task<std::optional<HttpAnswer>> createIntegrationChat(
        api::CreateIntegrationChatRequest request);

private:
    // `keepsParsedBody` for the large answers that are read once into records.
    QCoro::Task<std::optional<HttpAnswer>> get(QString path, QString query = {},
                                               bool keepsParsedBody = false);
    QCoro::Task<std::optional<HttpAnswer>> post(QString path, Json body);
};
