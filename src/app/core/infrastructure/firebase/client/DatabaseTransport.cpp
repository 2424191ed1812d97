/*
 * Sends one request and resolves with its complete answer, following redirects itself. Each pass
 * of the loop in send issues a request, waits for it under its own timer, and either returns the
 * answer or moves on to the address that redirectTarget approves. HTTP error statuses are ordinary
 * answers for the caller to judge; exceptions stand for no answer, a refused redirect or a
 * transport destroyed during the wait.
 */
#include "core/infrastructure/firebase/client/DatabaseTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

#include "core/infrastructure/firebase/client/DatabaseError.h"
#include "core/time/TimeSource.h"

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

DatabaseTransport::DatabaseTransport(TimeSource& time, QObject* parent)
    : QObject(parent), m_time(time), m_network(new QNetworkAccessManager(this)) {
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QString DatabaseTransport::describe(const QByteArray& method, const QUrl& url) {
    return QString::fromLatin1(method) + u' ' + url.path();
}

QUrl DatabaseTransport::redirectTarget(const QUrl& from, const QByteArray& location) {
    if (location.isEmpty())
        return {};
    // Resolving against the old address lets a relative location work: "/b" keeps the scheme and
    // host of `from`.
    QUrl target = from.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || (target.scheme() != u"https" && target.scheme() != u"http"))
        return {};
    // A step from http up to https is allowed; the reverse would send the query, and the
    // credential in it, unencrypted.
    if (from.scheme() == u"https" && target.scheme() != u"https")
        return {};
    if (!target.hasQuery() && from.hasQuery())
        target.setQuery(from.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return target;
}

QCoro::Task<RawAnswer> DatabaseTransport::send(QByteArray method, QUrl url, QByteArray body,
                                               Headers headers, int timeoutMs) {
    // The transport may be destroyed while the coroutine waits, so `self` is tested before members
    // are used again.
    QPointer<DatabaseTransport> self(this);
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        QNetworkReply* raw = body.isEmpty() && method == "GET"
                                 ? m_network->get(request)
                                 : m_network->sendCustomRequest(request, method, body);
        // The deleter covers the returns, the throws and the next hop. It defers the deletion
        // because the coroutine may be resumed from a signal of this very reply.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            raw, [](QNetworkReply* r) { r->deleteLater(); });

        bool timedOut = false;
        std::unique_ptr<AbstractTimer> timer = m_time.createTimer();
        timer->setSingleShot(true);
        connect(timer.get(), &AbstractTimer::timeout, raw, [raw, &timedOut] {
            // abort() finishes the reply and so wakes the wait below; the flag then tells a
            // time-out from other failures.
            timedOut = true;
            raw->abort();
        });
        AbstractTimer* clock = timer.get();
        // Download progress restarts the timer, so `timeoutMs` limits the silence between pieces
        // and not the length of the whole transfer.
        connect(raw, &QNetworkReply::downloadProgress, clock,
                [clock, timeoutMs] { clock->start(timeoutMs); });
        timer->start(timeoutMs);
        if (!raw->isFinished())
            co_await qCoro(raw).waitForFinished();
        timer->stop();
        if (!self)
            throw DatabaseError(DatabaseError::Kind::Network, 0, "database client closed");

        const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer came, whatever the reply's error code says.
        if (timedOut || !statusAttribute.isValid() || statusAttribute.toInt() <= 0)
            throw DatabaseError(
                DatabaseError::Kind::Network, 0,
                (describe(method, url) +
                 (timedOut ? QStringLiteral(": no answer (time-out)")
                           : QStringLiteral(": no answer (%1)").arg(int(raw->error()))))
                    .toStdString());

        RawAnswer answer;
        answer.status = statusAttribute.toInt();
        for (const auto& [name, value] : raw->rawHeaderPairs())
            answer.headers.insert(name.toLower(), value);
        answer.body = raw->readAll();
        if (!isRedirect(answer.status))
            co_return answer;
        const QUrl next = redirectTarget(url, answer.headers.value("location"));
        // The first request is hop 0, so five redirects are followed and the sixth is refused,
        // which makes six requests at most.
        if (!next.isValid() || hop >= kMaxRedirects)
            throw DatabaseError(
                DatabaseError::Kind::Status, answer.status,
                (describe(method, url) + QStringLiteral(": redirect refused")).toStdString());
        // A 303 asks for the result to be fetched with GET, so the body is dropped; the other
        // redirects repeat the method and body.
        if (answer.status == 303) {
            method = "GET";
            body.clear();
        }
        url = next;
    }
}
