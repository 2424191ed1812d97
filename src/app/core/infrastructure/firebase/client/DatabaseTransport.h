#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <utility>

#include "core/Export.h"

class QNetworkAccessManager;
class TimeSource;

// An answer of the database or its sign-in, as bytes.
struct RawAnswer {
    int status = 0;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

// The one-shot requests of the realtime database client: a time-out on every call, redirects
// followed by hand (a 307 to another server keeps its method and body, never from https to
// http), and failures described without the query that carries the credential.
class PARLORA_APP_EXPORT DatabaseTransport final : public QObject {
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    DatabaseTransport(TimeSource& time, QObject* parent = nullptr);

    // Resolves with the answer of any status; throws DatabaseError (Network) when none came
    // within `timeoutMs` or the connection failed.
    QCoro::Task<RawAnswer> send(QByteArray method, QUrl url, QByteArray body = {},
                                Headers headers = {}, int timeoutMs = kTimeoutMs);

    // "METHOD /path" of a URL, for logs and errors: no query, no credential.
    static QString describe(const QByteArray& method, const QUrl& url);
    // Where a redirect answer leads, when it may be followed from `from`; an invalid URL
    // otherwise. A location without a query keeps the original one.
    static QUrl redirectTarget(const QUrl& from, const QByteArray& location);

    static constexpr int kTimeoutMs = 30'000;
    static constexpr int kMaxRedirects = 5;

private:
    TimeSource& m_time;
    QNetworkAccessManager* m_network;
};
