#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/http/HttpAnswer.h"
#include "core/http/MultipartForm.h"

class QNetworkAccessManager;
class TimeSource;

struct HttpClientOptions {
    // Every request path is appended to it.
    QUrl baseUrl;
    // Until the connection is up and the request has gone out.
    int connectTimeoutMs = 30'000;
    // Between the request having gone out, or the last bytes sent or received, and the next.
    int receiveTimeoutMs = 30'000;
    // From the request having gone out to the whole answer, however steadily it trickles in.
    int answerDeadlineMs = 60'000;
    // A larger answer body is refused: the transfer stops and the answer carries no body.
    qint64 maxBodyBytes = 32ll * 1024 * 1024;
    QNetworkRequest::RedirectPolicy redirectPolicy = QNetworkRequest::NoLessSafeRedirectPolicy;
    // The clock of the time-outs; the system clock when null.
    TimeSource* time = nullptr;
};

// Told of a request body's bytes sent so far and in all (0 while the total is not known).
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

struct HttpRequest {
    QByteArray method = "GET";
    // Appended to the base address, e.g. "/chat/client/info/12".
    QString path;
    // Already encoded (see QueryString.h); empty for none.
    QString query;
    std::optional<nlohmann::ordered_json> json;
    std::optional<MultipartForm> form;
    // Told as the body goes out; none for no reports.
    UploadProgress uploadProgress;
    // A successful JSON answer is kept parsed in HttpAnswer::document instead of being built
    // into a tree: for large answers read once into records.
    bool keepsParsedBody = false;
};

// What a request came to: an answer (any status), or none, with the network error.
struct HttpResult {
    std::optional<HttpAnswer> answer;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false;

    // No answer because the server's certificate (or its host name) failed verification.
    bool certificateRejected() const;

    // A failure of the client: no answer, or an answer whose status is not 2xx.
    bool failed() const { return !answer || !answer->isSuccessStatus(); }
};

// A configured HTTP client: base address, JSON default headers, time-outs, no retries, and
// two hooks: one that sees every request before it goes out and one that sees every failure
// that carries an answer. Certificates and host names are always verified.
class PARLORA_APP_EXPORT HttpClient final : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(HttpClientOptions options, QObject* parent = nullptr);
    ~HttpClient() override;

    // Runs on every request just before it is sent.
    void setBeforeSend(std::function<void(QNetworkRequest&)> hook) {
        m_beforeSend = std::move(hook);
    }
    // Runs on every answer whose status is not 2xx, before the caller sees it.
    void setOnFailedAnswer(std::function<void(const HttpAnswer&)> hook) {
        m_onFailedAnswer = std::move(hook);
    }

    // Throws UnreadableFileError before anything is sent when a form's file cannot be read.
    QCoro::Task<HttpResult> send(HttpRequest request);

    const HttpClientOptions& options() const { return m_options; }
    QUrl urlOf(const QString& path, const QString& encodedQuery = {}) const;

    // For logs: method, path and the status, or the kind of network failure. Never a body,
    // a header or a query.
    static QString describe(const HttpRequest& request, const HttpResult& result);

private:
    HttpClientOptions m_options;
    QNetworkAccessManager* m_network;
    std::function<void(QNetworkRequest&)> m_beforeSend;
    std::function<void(const HttpAnswer&)> m_onFailedAnswer;
};
