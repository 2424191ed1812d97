/*
 * Posts error reports to the service that the DSN names. The DSN is parsed once, at construction,
 * and capture() does nothing when that failed. Otherwise capture() makes an event id, has
 * buildEnvelope() write the body and posts it without waiting. The outcome arrives later through
 * delivered(), and a failed report is logged but not sent again.
 */
#include "core/crash/SentryCrashReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUuid>

namespace {

QString clientName() {
    return QStringLiteral("parlora/") + QCoreApplication::applicationVersion();
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

// Splits the DSN's path at its last slash: for "/a/b/42" the slash is at index 4, the project is
// "42" and the envelope path becomes "/a/b/api/42/envelope/". A path of just "/42" gives
// "/api/42/envelope/".
std::optional<SentryCrashReporter::Dsn> SentryCrashReporter::parseDsn(const QString& dsn) {
    const QUrl url(dsn, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    QString path = url.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString project = path.mid(slash + 1);
    // A DSN ending in a slash has no text after it, so it is refused rather than posted to an
    // address without a project.
    if (slash < 0 || project.isEmpty())
        return std::nullopt;
    QUrl envelope;
    envelope.setScheme(url.scheme());
    envelope.setHost(url.host());
    // port() is -1 when the DSN names none, and setPort(-1) keeps the port out of the envelope
    // address too.
    envelope.setPort(url.port());
    envelope.setPath(path.left(slash) + QStringLiteral("/api/") + project +
                     QStringLiteral("/envelope/"));
    return Dsn{envelope, url.userName()};
}

// m_dsn is parsed from m_options, not from the moved-from parameter, which relies on m_options
// being declared first in the class.
SentryCrashReporter::SentryCrashReporter(Options options, QObject* parent)
    : CrashReporter(parent), m_options(std::move(options)), m_dsn(parseDsn(m_options.dsn)) {
    if (m_options.dsn.isEmpty())
        qInfo() << "Crash reports are not configured: errors are printed only";
    else if (!m_dsn)
        qWarning() << "The crash-report DSN is not a valid DSN: errors are printed only";
    // Redirects are followed, except from https to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void SentryCrashReporter::setUserSource(std::function<std::optional<CrashUser>()> source) {
    m_userSource = std::move(source);
}

// Takes the id and the time as arguments, so the same input gives the same envelope apart from the
// system, application and user details. The id and timestamp are each written twice, in the
// envelope header and in the event, and must agree.
QByteArray SentryCrashReporter::buildEnvelope(const QString& message, const QString& where,
                                              const QString& eventId, const QDateTime& at) const {
    const QString timestamp = at.toUTC().toString(Qt::ISODateWithMs);
    QJsonObject event{
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("platform"), QStringLiteral("native")},
        {QStringLiteral("level"), QStringLiteral("error")},
        {QStringLiteral("release"), m_options.version},
        {QStringLiteral("culprit"), where},
        {QStringLiteral("tags"), QJsonObject{{QStringLiteral("release"), m_options.version},
                                             {QStringLiteral("version"), m_options.version},
                                             {QStringLiteral("build"), m_options.build}}},
        {QStringLiteral("exception"),
         QJsonObject{{QStringLiteral("values"),
                      QJsonArray{QJsonObject{{QStringLiteral("type"), where},
                                             {QStringLiteral("value"), message}}}}}},
        {QStringLiteral("contexts"),
         QJsonObject{{QStringLiteral("os"),
                      QJsonObject{{QStringLiteral("name"), QSysInfo::productType()},
                                  {QStringLiteral("version"), QSysInfo::productVersion()}}}}},
        {QStringLiteral("sdk"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("parlora")},
                     {QStringLiteral("version"), QCoreApplication::applicationVersion()}}},
    };
    // The user is whoever is signed in now: a report after sign-out carries none.
    if (m_userSource) {
        // An empty answer leaves the "user" key out altogether instead of writing empty fields.
        if (const auto user = m_userSource())
            event.insert(QStringLiteral("user"),
                         QJsonObject{{QStringLiteral("id"), user->id},
                                     {QStringLiteral("email"), user->email}});
    }
    // The event is serialized before its item header because that header states its length. The
    // size is taken from the UTF-8 bytes, not characters, so "é" counts as 2. Compact JSON has no
    // raw line breaks, which keeps each part on its own line.
    const QByteArray payload = compact(event);
    QByteArray envelope = compact(
        QJsonObject{{QStringLiteral("event_id"), eventId}, {QStringLiteral("sent_at"), timestamp}});
    envelope += '\n';
    envelope +=
        compact(QJsonObject{{QStringLiteral("type"), QStringLiteral("event")},
                            {QStringLiteral("length"), payload.size()},
                            {QStringLiteral("content_type"), QStringLiteral("application/json")}});
    envelope += '\n';
    envelope += payload;
    envelope += '\n';
    return envelope;
}

void SentryCrashReporter::capture(const QString& message, const QString& where) {
    if (!m_dsn)
        return;
    // Id128 gives 32 hex digits without braces or dashes.
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    QNetworkRequest request(m_dsn->envelopeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", QStringLiteral("Sentry sentry_version=7, "
                                                         "sentry_client=%1, sentry_key=%2")
                                              .arg(clientName(), m_dsn->publicKey)
                                              .toUtf8());
    // In milliseconds: a transfer stalled for 30 seconds is aborted, which also ends in finished()
    // with an error.
    request.setTransferTimeout(30'000);
    QNetworkReply* reply = m_network.post(
        request, buildEnvelope(message, where, eventId, QDateTime::currentDateTimeUtc()));
    // With `this` as context, the handler is dropped if the reporter is destroyed before the
    // answer comes.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const bool ok = reply->error() == QNetworkReply::NoError;
        if (!ok)
            qWarning().noquote() << "Crash report not delivered:" << reply->errorString();
        emit delivered(ok);
    });
}
