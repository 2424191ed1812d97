#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

// A plain-HTTP server on a free local port that records every request and answers each with
// the same configured response. Enough for a client that sends one request per connection
// or keeps it alive.
class HttpCapture final : public QTcpServer {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    explicit HttpCapture(QObject* parent = nullptr);

    void respond(int status, QByteArray body, QByteArray contentType = "text/plain");
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path = QStringLiteral("/")) const;
    const QList<Request>& requests() const { return m_requests; }

signals:
    void requestReceived();

private:
    void serve(QTcpSocket* socket);

    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType = "text/plain";
    QList<Request> m_requests;
};
