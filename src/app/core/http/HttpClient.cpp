/*
 * Sends a request as a coroutine and turns its end into an HttpResult that holds an answer or a
 * network error. send() builds the address and body, lets the hook alter the request, and guards
 * the transfer with two timers and a size limit. These guards set a local flag and abort the
 * reply, so the code after the wait weighs the flags before the reply's own error. An accepted
 * body is then decoded by readBody, and the hook for failed answers runs last. Calls share the
 * options, hooks and network manager, while timers and flags belong to one call.
 */
#include "core/http/HttpClient.h"

#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>

#include <QLoggingCategory>

#include <QCoro/QCoroNetworkReply>

#include <memory>

#include "core/time/TimeSource.h"
#include "core/util/records/ParsedJson.h"

Q_LOGGING_CATEGORY(lcHttp, "parlora.http")

namespace {

bool isJsonContentType(const QByteArray& contentType) {
    // Parameters and letter case are ignored: "Application/JSON; charset=utf-8" becomes
    // "application/json", and "application/problem+json" passes by its suffix. An empty type
    // splits into one empty part, so first() is still valid, and the test fails.
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

nlohmann::ordered_json decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
    if (isJsonContentType(contentType)) {
        if (bytes.trimmed().isEmpty())
            return nullptr;
        // Depth-capped: a hostile body cannot exhaust the stack of whatever walks it later.
        // Parsed on the fast path, then built into a tree in one linear pass.
        try {
            // If this throws a JSON exception, the empty catch lets control fall through, and the
            // body comes back as plain text. Callers must check the kind of the value before
            // reading members.
            return ParsedJson::parseBytes(bytes).root().toJson();
        } catch (const nlohmann::ordered_json::exception&) {
        }
    }
    return bytes.toStdString();
}

// The body of `answer` from its bytes: kept parsed when the request asks for it and the answer
// is a successful JSON one, else decoded into a tree.
void readBody(HttpAnswer& answer, const QByteArray& bytes, bool keepParsed) {
    // The status and content type of `answer` must be filled in before this runs. An empty body is
    // left to decodeBody, which makes it null. If parsing throws, `document` is still unset and
    // the tree path below takes over.
    if (keepParsed && answer.isSuccessStatus() && isJsonContentType(answer.contentType) &&
        !bytes.trimmed().isEmpty()) {
        try {
            answer.document = std::make_shared<const ParsedJson>(ParsedJson::parseBytes(bytes));
            return;
        } catch (const nlohmann::ordered_json::exception&) {
        }
    }
    answer.body = decodeBody(bytes, answer.contentType);
}

// Failures of the connection itself, after which whatever arrived is not an answer.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    // Qt numbers connection and proxy errors below ContentAccessDenied, and errors that stem from
    // an HTTP status, such as 404, from there upwards. The two redirect errors lie in the lower
    // range although a server did answer, so they are taken out first.
    if (error == QNetworkReply::InsecureRedirectError ||
        error == QNetworkReply::TooManyRedirectsError)
        return false;
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Deletes the reply later unless its manager already took it down with itself.
struct ReplyDeleter {
    // The QPointer turns null once the reply is destroyed, so only a living reply is touched.
    // deleteLater() is used because the coroutine may still be running inside one of the reply's
    // signals, where a direct delete would destroy the sender.
    void operator()(QPointer<QNetworkReply>* reply) const {
        if (*reply)
            (*reply)->deleteLater();
        delete reply;
    }
};

}  // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this)) {
    // Filled in once here, so send() can use the clock without a null check.
    if (!m_options.time)
        m_options.time = &TimeSource::system();
    m_network->setRedirectPolicy(m_options.redirectPolicy);
}

HttpClient::~HttpClient() = default;

// Trailing slashes of the base are cut and none is added, so the path must bring its own: a base
// ending in "/api/" and the path "/chat" give "/api/chat". Strict mode yields an invalid QUrl for
// malformed text instead of repairing it.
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
    // Qt writes the multipart content type itself, together with the boundary that separates the
    // parts; a value set here would keep it from doing so.
    if (!multipart)
        networkRequest.setRawHeader("content-type", "application/json");
    // Runs after the default headers are set, so the hook can replace them.
    if (m_beforeSend)
        m_beforeSend(networkRequest);

    QNetworkReply* raw = nullptr;
    // A form takes precedence when the request holds JSON as well.
    if (multipart) {
        raw = m_network->sendCustomRequest(networkRequest, request.method, multipart.get());
        // The reply reads from the multipart while sending, so it becomes the owner and both go
        // together.
        multipart.release()->setParent(raw);
    } else if (request.json) {
        raw = m_network->sendCustomRequest(networkRequest, request.method,
                                           QByteArray::fromStdString(request.json->dump()));
    } else {
        raw = m_network->sendCustomRequest(networkRequest, request.method);
    }
    // From here on, every way out of the coroutine, a throw included, releases the reply.
    std::unique_ptr<QPointer<QNetworkReply>, ReplyDeleter> reply(new QPointer<QNetworkReply>(raw));

    // Connect time-out until the request is out; then an idle time-out that restarts with
    // every progress of the upload or the answer, and a deadline for the whole answer that
    // nothing restarts, so a server that drips its answer byte by byte cannot hold the call.
    bool timedOut = false;
    bool tooLarge = false;
    std::unique_ptr<AbstractTimer> timer = m_options.time->createTimer();
    std::unique_ptr<AbstractTimer> deadline = m_options.time->createTimer();
    timer->setSingleShot(true);
    deadline->setSingleShot(true);
    const auto giveUp = [raw, &timedOut] {
        // Set before abort(), which makes the reply emit finished and may resume the coroutine at
        // once.
        timedOut = true;
        raw->abort();
    };
    connect(timer.get(), &AbstractTimer::timeout, raw, giveUp);
    connect(deadline.get(), &AbstractTimer::timeout, raw, giveUp);
    const int receiveMs = m_options.receiveTimeoutMs;
    const int deadlineMs = m_options.answerDeadlineMs;
    const qint64 maxBytes = m_options.maxBodyBytes;
    // The connections that use this timer as their context end when the coroutine destroys it,
    // while the reply lives on until its deferred deletion. Without that, a late signal could
    // reach the captured reference to `tooLarge` after the local is gone.
    AbstractTimer* clock = timer.get();
    AbstractTimer* answerClock = deadline.get();
    connect(raw, &QNetworkReply::uploadProgress, clock,
            [clock, receiveMs] { clock->start(receiveMs); });
    if (request.uploadProgress)
        connect(raw, &QNetworkReply::uploadProgress, raw,
                [report = request.uploadProgress](qint64 sent, qint64 total) {
                    // Qt passes -1 for an unknown total, which is reported as 0.
                    report(sent, std::max<qint64>(total, 0));
                });
    connect(raw, &QNetworkReply::requestSent, clock, [clock, answerClock, receiveMs, deadlineMs] {
        clock->start(receiveMs);
        answerClock->start(deadlineMs);
    });
    const auto refuseLarge = [raw, &tooLarge, maxBytes](qint64 size) {
        // A body of exactly maxBytes is still accepted. The test of `tooLarge` keeps signals that
        // follow the abort from aborting again.
        if (size <= maxBytes || tooLarge)
            return;
        tooLarge = true;
        raw->abort();
    };
    connect(raw, &QNetworkReply::metaDataChanged, clock, [raw, clock, receiveMs, refuseLarge] {
        clock->start(receiveMs);
        // Refuses by the declared length before the body is transferred. Without the header the
        // value converts to 0 and passes, leaving the check to the bytes that arrive.
        refuseLarge(raw->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(raw, &QNetworkReply::downloadProgress, clock,
            [clock, receiveMs, refuseLarge](qint64 received, qint64 total) {
                clock->start(receiveMs);
                // The total is -1 while unknown, so the received count decides then.
                refuseLarge(std::max(received, total));
            });
    // Progress signals are throttled; every arrival of bytes also counts as activity.
    connect(raw, &QNetworkReply::readyRead, clock, [raw, clock, receiveMs, refuseLarge] {
        clock->start(receiveMs);
        // Nothing is read before the reply has finished, so the bytes available are the whole body
        // received so far.
        refuseLarge(raw->bytesAvailable());
    });
    timer->start(m_options.connectTimeoutMs);

    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer->stop();
    deadline->stop();

    HttpResult result;
    // If the reply was destroyed during the wait, `raw` dangles, so this check must come before
    // any use of it.
    if (!*reply) {
        result.error = QNetworkReply::OperationCanceledError;
        co_return result;
    }
    result.error = raw->error();
    result.timedOut = timedOut;
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Must be tested before the general case: the abort leaves OperationCanceledError, which
    // isConnectionFailure would count as no answer. The error is reset below for the same reason.
    if (tooLarge && status.isValid() && status.toInt() > 0) {
        // The server did answer; only its body is refused (and reported, never logged).
        qCWarning(lcHttp).noquote()
            << QString::fromLatin1(request.method) + u' ' + request.path +
                   QStringLiteral(": answer body larger than %1 bytes refused").arg(maxBytes);
        HttpAnswer answer;
        answer.status = status.toInt();
        const QByteArray reason =
            raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        if (!reason.isEmpty())
            answer.statusText = QString::fromUtf8(reason);
        answer.contentType = raw->rawHeader("content-type");
        answer.bodyRefused = true;
        result.error = QNetworkReply::NoError;
        result.answer = std::move(answer);
    } else if (!timedOut && status.isValid() && status.toInt() > 0 &&
               !isConnectionFailure(result.error)) {
        // A 404 also lands here: Qt reports an error for it, but one outside the connection range.
        // result.error keeps that code beside the answer.
        HttpAnswer answer;
        answer.status = status.toInt();
        const QByteArray reason =
            raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        if (!reason.isEmpty())
            answer.statusText = QString::fromUtf8(reason);
        answer.contentType = raw->rawHeader("content-type");
        readBody(answer, raw->readAll(), request.keepsParsedBody);
        result.answer = std::move(answer);
    }
    // Refused bodies count by their status too, so the hook may get an answer with bodyRefused set
    // and a null body.
    if (result.answer && !result.answer->isSuccessStatus() && m_onFailedAnswer)
        m_onFailedAnswer(*result.answer);
    co_return result;
}

bool HttpResult::certificateRejected() const {
    return !answer && error == QNetworkReply::SslHandshakeFailedError;
}

QString HttpClient::describe(const HttpRequest& request, const HttpResult& result) {
    QString text = QString::fromLatin1(request.method) + u' ' + request.path + QStringLiteral(": ");
    if (result.answer) {
        text += QString::number(result.answer->status);
        if (result.answer->statusText)
            text += u' ' + *result.answer->statusText;
        return text;
    }
    // Tested before the error, which after a time-out would only show the cancellation by abort().
    if (result.timedOut)
        return text + QStringLiteral("no answer (time-out)");
    const char* kind = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(result.error);
    // valueToKey gives null for a value without a name in the enum, hence the fallback.
    return text +
           QStringLiteral("no answer (%1)").arg(QString::fromLatin1(kind ? kind : "unknown"));
}
