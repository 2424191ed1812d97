#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;
class TimeSource;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as it reached the server.
struct RecordedRequest {
    QByteArray method;
    // The request target as sent: path and raw query.
    QByteArray target;
    QByteArray path;
    // The raw query after "?", empty when there is none.
    QByteArray query;
    HeaderList headers;
    QByteArray body;

    bool hasHeader(const QByteArray& name) const;
    // The first header of that name (compared without case), empty when absent.
    QByteArray header(const QByteArray& name) const;
    nlohmann::ordered_json json() const;
};

// Takes one complete request (a body by length or in chunks) off the front of `buffer`; nothing
// while more bytes are needed. Throws std::runtime_error on a malformed request line or chunk.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer);

// What the server answers to one method and path.
struct ScriptedAnswer {
    int status = 200;
    // Written after the status; empty writes no reason phrase.
    QByteArray reason = "OK";
    HeaderList headers;
    QByteArray body;
    // Waits this long (on the server's clock) before answering.
    int delayMs = 0;
    // Reads the request and never answers.
    bool neverAnswer = false;
    // Writes the status and headers at once, then the body one byte per this many ms (on the
    // server's clock): an answer that keeps arriving without ever being done in time.
    int dripEveryMs = 0;

    static QByteArray standardReason(int status);
    static ScriptedAnswer json(int status, const nlohmann::ordered_json& body);
    static ScriptedAnswer text(int status, const QByteArray& body);
    static ScriptedAnswer never();
    static ScriptedAnswer redirect(const QUrl& location);
};

// A self-signed certificate for 127.0.0.1, made by the openssl tool at test time.
struct SelfSignedCertificate {
    QSslCertificate certificate;
    QSslKey key;

    // Throws std::runtime_error when the tool fails.
    static SelfSignedCertificate generate();
};

// An HTTP/1.1 server on 127.0.0.1 for tests: it answers from a script per method and path and
// records every request with its headers and body. Over TLS it presents a self-signed
// certificate that a verifying client must reject.
class FakeHttpServer final : public QObject {
    Q_OBJECT

public:
    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Plain HTTP on a free port. Returns false when no port could be had.
    bool listen();
    // HTTPS with the given certificate.
    bool listenTls(const SelfSignedCertificate& certificate);

    // An address on 127.0.0.1 where nothing listens, so connections are refused.
    static QUrl refusingUrl();

    // "http://127.0.0.1:<port>" (or https).
    QUrl baseUrl() const;

    // Answers `method` on `path` (without query) with `answer` from now on.
    void on(const QByteArray& method, const QByteArray& path, ScriptedAnswer answer);
    // Answered to requests that no script names; 404 by default.
    void setFallback(ScriptedAnswer answer) { m_fallback = std::move(answer); }
    // The clock of delayed answers; the system clock by default.
    void setTimeSource(TimeSource* time) { m_time = time; }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    // Connections whose TLS handshake failed.
    int failedHandshakes() const { return m_failedHandshakes; }

signals:
    void requestReceived(const RecordedRequest& request);

private:
    struct Connection;
    bool start(std::unique_ptr<QTcpServer> server, bool tls);
    void accept();
    void readFrom(Connection* connection);
    void respond(Connection* connection, const RecordedRequest& request);
    void write(Connection* connection, const ScriptedAnswer& answer);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QByteArray, ScriptedAnswer> m_script;
    ScriptedAnswer m_fallback;
    TimeSource* m_time;
    QList<RecordedRequest> m_requests;
    QList<std::shared_ptr<Connection>> m_open;
    int m_connections = 0;
    int m_failedHandshakes = 0;
};
