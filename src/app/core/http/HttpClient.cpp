#include "core/http/HttpClient.h"

#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

#include "core/time/TimeSource.h"

namespace {

bool isJsonContentType(const QByteArray& contentType) {
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

nlohmann::ordered_json decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
    if (isJsonContentType(contentType)) {
        if (bytes.trimmed().isEmpty())
            return nullptr;
        auto parsed = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!parsed.is_discarded())
            return parsed;
    }
    return bytes.toStdString();
}

// Failures of the connection itself, after which whatever arrived is not an answer.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::InsecureRedirectError ||
        error == QNetworkReply::TooManyRedirectsError)
        return false;
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Deletes the reply later unless its manager already took it down with itself.
struct ReplyDeleter {
    void operator()(QPointer<QNetworkReply>* reply) const {
        if (*reply)
            (*reply)->deleteLater();
        delete reply;
    }
};

}  // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this)) {
    if (!m_options.time)
        m_options.time = &TimeSource::system();
    m_network->setRedirectPolicy(m_options.redirectPolicy);
}

HttpClient::~HttpClient() = default;

QUrl HttpClient::urlOf(const QString& path, const QString& encodedQuery) const {
    QString text = m_options.baseUrl.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/')) text.chop(1);
    text += path;
    if (!encodedQuery.isEmpty())
        text += u'?' + encodedQuery;
    return QUrl(text, QUrl::StrictMode);
}

QCoro::Task<HttpResult> HttpClient::send(HttpRequest request) {
    // Opened before anything goes out, so an unreadable file fails the call cleanly.
    std::unique_ptr<QHttpMultiPart> multipart;
    if (request.form)
        multipart.reset(buildMultipart(*request.form));

    QNetworkRequest networkRequest(urlOf(request.path, request.query));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, m_options.redirectPolicy);
    networkRequest.setRawHeader("accept", "application/json");
    if (!multipart)
        networkRequest.setRawHeader("content-type", "application/json");
    if (m_beforeSend)
        m_beforeSend(networkRequest);

    QNetworkReply* raw = nullptr;
    if (multipart) {
        raw = m_network->sendCustomRequest(networkRequest, request.method, multipart.get());
        multipart.release()->setParent(raw);
    } else if (request.json) {
        raw = m_network->sendCustomRequest(networkRequest, request.method,
                                           QByteArray::fromStdString(request.json->dump()));
    } else {
        raw = m_network->sendCustomRequest(networkRequest, request.method);
    }
    std::unique_ptr<QPointer<QNetworkReply>, ReplyDeleter> reply(new QPointer<QNetworkReply>(raw));

    // Connect time-out until the request is out; then a receive time-out that restarts with
    // every progress of the answer. While a body is still being sent no time-out runs.
    bool timedOut = false;
    std::unique_ptr<AbstractTimer> timer = m_options.time->createTimer();
    timer->setSingleShot(true);
    connect(timer.get(), &AbstractTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    const int receiveMs = m_options.receiveTimeoutMs;
    AbstractTimer* clock = timer.get();
    connect(raw, &QNetworkReply::uploadProgress, clock,
            [clock, receiveMs](qint64 sent, qint64 total) {
                if (total > 0 && sent < total)
                    clock->stop();
                else
                    clock->start(receiveMs);
            });
    connect(raw, &QNetworkReply::requestSent, clock,
            [clock, receiveMs] { clock->start(receiveMs); });
    connect(raw, &QNetworkReply::metaDataChanged, clock,
            [clock, receiveMs] { clock->start(receiveMs); });
    connect(raw, &QNetworkReply::downloadProgress, clock,
            [clock, receiveMs] { clock->start(receiveMs); });
    timer->start(m_options.connectTimeoutMs);

    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer->stop();

    HttpResult result;
    if (!*reply) {
        result.error = QNetworkReply::OperationCanceledError;
        co_return result;
    }
    result.error = raw->error();
    result.timedOut = timedOut;
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!timedOut && status.isValid() && status.toInt() > 0 && !isConnectionFailure(result.error)) {
        HttpAnswer answer;
        answer.status = status.toInt();
        const QByteArray reason =
            raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        if (!reason.isEmpty())
            answer.statusText = QString::fromUtf8(reason);
        answer.contentType = raw->rawHeader("content-type");
        answer.body = decodeBody(raw->readAll(), answer.contentType);
        result.answer = std::move(answer);
    }
    if (result.answer && !result.answer->isSuccessStatus() && m_onFailedAnswer)
        m_onFailedAnswer(*result.answer);
    co_return result;
}

QString HttpClient::describe(const HttpRequest& request, const HttpResult& result) {
    QString text = QString::fromLatin1(request.method) + u' ' + request.path + QStringLiteral(": ");
    if (result.answer) {
        text += QString::number(result.answer->status);
        if (result.answer->statusText)
            text += u' ' + *result.answer->statusText;
        return text;
    }
    if (result.timedOut)
        return text + QStringLiteral("no answer (time-out)");
    const char* kind = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(result.error);
    return text +
           QStringLiteral("no answer (%1)").arg(QString::fromLatin1(kind ? kind : "unknown"));
}
