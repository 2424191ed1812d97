/*
 * Builds the HTTP requests for the chat endpoints and hands back the raw answer, with no judgement
 * of its status or body. The public calls only choose a path, query or body and return the task of
 * get or post; uploadFile fills its own request because it sends a multipart form. An empty
 * optional comes back when the result holds no answer. ChatRepository turns these answers into
 * typed ones.
 */
#include "domains/chat/resources/ChatApiProvider.h"

#include "domains/chat/models/requests/CreateIntegrationChatRequest.h"
#include "domains/chat/models/requests/HistoryListRequest.h"
#include "domains/chat/models/requests/LeadListRequest.h"
#include "screens_desktop/chat/show/models/Attachment.h"

// The text parameters are taken by value, so they live in the coroutine's frame and not in the
// caller's.
QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::get(QString path, QString query,
                                                            bool keepsParsedBody) {
    HttpRequest get;
    get.path = std::move(path);
    get.query = std::move(query);
    get.keepsParsedBody = keepsParsedBody;
    auto sending = request(std::move(get));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

// Shared path of the calls with a JSON body. Only the answer is moved out of the HttpResult; the
// rest of it is dropped.
QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::post(QString path, Json body) {
    HttpRequest post = jsonRequest(QByteArrayLiteral("POST"), std::move(path), std::move(body));
    auto sending = request(std::move(post));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::getClient() {
    return get(QStringLiteral("/chat/client"));
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::getChatInfo(qint64 chatId) {
    // The id is the last part of the path, so chat 42 asks for /chat/client/info/42.
    return get(QStringLiteral("/chat/client/info/") + QString::number(chatId));
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::sendToEmail(qint64 chatId,
                                                                    QString message) {
    return post(QStringLiteral("/chat/client/send_to_email"),
                {{"chat_id", chatId}, {"message", message.toStdString()}});
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::uploadFile(qint64 chatId,
                                                                   Attachment attachment,
                                                                   UploadProgress progress) {
    HttpRequest upload;
    upload.method = "POST";
    upload.path = QStringLiteral("/chat/client/upload_file");
    MultipartForm form;
    // Form fields are text, so the id is sent as decimal digits here and not as a JSON number.
    form.fields = {{QStringLiteral("chat_id"), QString::number(chatId)}};
    form.file = MultipartFile{QStringLiteral("file"), attachment.path(), attachment.name()};
    upload.form = std::move(form);
    upload.uploadProgress = std::move(progress);
    auto sending = request(std::move(upload));
    HttpResult result = co_await sending;
    co_return std::move(result.answer);
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::firstConnect(qint64 chatId,
                                                                     bool firstOperator,
                                                                     qint64 userId) {
    // The keys of this body are camelCase, unlike the "chat_id" of the other calls.
    return post(QStringLiteral("/chat/client/first_operator_connect_to_chat"),
                {{"chatId", chatId}, {"firstOperator", firstOperator}, {"userId", userId}});
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::getHistoryList(
    api::HistoryListRequest request) {
    // The query text is built before this function returns, so the task does not depend on the
    // request parameter, which ends with the call.
    return get(QStringLiteral("/chat/client/history/"), request.toQuery(), true);
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::getChatHistory(qint64 chatId) {
    return get(QStringLiteral("/chat/client/history/info/") + QString::number(chatId), {}, true);
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::getLeadList(api::LeadListRequest request) {
    // Uses the filter form of the query, where the history list uses toQuery.
    return get(QStringLiteral("/chat/client/offline_messages/"), request.toFilterQuery(), true);
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::sendToCrm(qint64 chatId, Json data) {
    // The caller's data is nested whole under "data", so its keys cannot clash with "chat_id".
    return post(QStringLiteral("/chat/client/send_crm"),
                {{"chat_id", chatId}, {"data", std::move(data)}});
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::visitorBlockIp(qint64 chatId) {
    return post(QStringLiteral("/chat/client/visitor/block_ip"), {{"chat_id", chatId}});
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::visitorUnblockIp(qint64 chatId) {
    return post(QStringLiteral("/chat/client/visitor/unblock_ip"), {{"chat_id", chatId}});
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::visitorTalk(qint64 visitorId) {
    // Takes a visitor's id, not a chat's, under the key "visitor"; the two block calls above take
    // a chat id.
    return post(QStringLiteral("/chat/client/visitor/talk"), {{"visitor", visitorId}});
}

QCoro::Task<std::optional<HttpAnswer>> ChatApiProvider::createIntegrationChat(
    api::CreateIntegrationChatRequest request) {
    return post(QStringLiteral("/chat/client/history/create_integration_chat"), request.toJson());
}
