/*
 * Runs a small HTTP/1.1 server on the loopback interface and answers requests from a table keyed
 * by method and path. accept() gives each socket a Connection with its own buffer, readFrom() cuts
 * complete requests off that buffer with takeRequest(), and respond() picks an answer for write()
 * to send, at once or from a timer. The busy flag keeps answers on one connection in request
 * order. The table is read anew for each request, so scripts can be added while the server runs. A
 * listen call must come before baseUrl() gives a usable port.
 */
#include "support/FakeHttpServer.h"

#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <stdexcept>

#include "core/time/TimeSource.h"

// m_open holds the owning shared_ptr; slots keep a raw pointer and timers a weak_ptr, so a timer
// that fires after the client has gone finds nothing to answer. The buffer may hold part of a
// request or several at once.
struct FakeHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    // An answer is due (or never comes); later requests on this connection wait.
    bool busy = false;
};

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

nlohmann::ordered_json RecordedRequest::json() const {
    return nlohmann::ordered_json::parse(body.begin(), body.end());
}

// Statuses outside the list still get a phrase, so 307 or 412 goes out as "Status"; add a case
// when the phrase matters.
QByteArray ScriptedAnswer::standardReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

ScriptedAnswer ScriptedAnswer::json(int status, const nlohmann::ordered_json& body) {
    ScriptedAnswer answer;
    answer.status = status;
    answer.reason = standardReason(status);
    answer.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    answer.body = QByteArray::fromStdString(body.dump());
    return answer;
}

ScriptedAnswer ScriptedAnswer::text(int status, const QByteArray& body) {
    ScriptedAnswer answer;
    answer.status = status;
    answer.reason = standardReason(status);
    answer.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    answer.body = body;
    return answer;
}

ScriptedAnswer ScriptedAnswer::never() {
    ScriptedAnswer answer;
    answer.neverAnswer = true;
    return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(const QUrl& location) {
    ScriptedAnswer answer;
    answer.status = 302;
    answer.reason = "Found";
    answer.headers = {{"Location", location.toEncoded()}};
    return answer;
}

// Blocks until the tool ends. The folder and both files vanish when dir goes out of scope, so
// certificate and key are loaded into memory before the return.
SelfSignedCertificate SelfSignedCertificate::generate() {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder for the certificate");
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // -nodes leaves the key unencrypted, so it can be read below without a passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30'000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make a certificate: " +
                                 openssl.readAllStandardError().toStdString());
    SelfSignedCertificate made;
    const auto certificates = QSslCertificate::fromPath(certPath);
    if (certificates.isEmpty())
        throw std::runtime_error("openssl wrote no certificate");
    made.certificate = certificates.first();
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("openssl wrote no key");
    made.key = QSslKey(&keyFile, QSsl::Ec);
    if (made.key.isNull())
        throw std::runtime_error("the key cannot be read");
    return made;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
    , m_fallback(ScriptedAnswer::text(404, "no script"))
    , m_time(&TimeSource::system()) {}

// Sockets are children of this object and outlive m_open, which goes first as a member. Cutting
// their signals here keeps the disconnected handler from running on a list that is already gone.
FakeHttpServer::~FakeHttpServer() {
    for (const auto& connection : m_open) {
        if (connection->socket)
            connection->socket->disconnect(this);
    }
}

bool FakeHttpServer::listen() {
    return start(std::make_unique<QTcpServer>(), false);
}

bool FakeHttpServer::listenTls(const SelfSignedCertificate& certificate) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate.certificate);
    configuration.setPrivateKey(certificate.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    // QSslServer hands a connection to accept() after its handshake has succeeded, so failed ones
    // are counted here and not in connectionCount().
    connect(server.get(), &QSslServer::errorOccurred, this,
            [this](QSslSocket*, QAbstractSocket::SocketError) { ++m_failedHandshakes; });
    return start(std::move(server), true);
}

// The signal is connected before listening, so the first client cannot be missed. Port 0 lets the
// system pick a free port, which baseUrl() reads back.
bool FakeHttpServer::start(std::unique_ptr<QTcpServer> server, bool tls) {
    m_server = std::move(server);
    m_tls = tls;
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpServer::refusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    QUrl url(QStringLiteral("http://127.0.0.1"));
    url.setPort(probe.serverPort());
    return url;
}

QUrl FakeHttpServer::baseUrl() const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server ? m_server->serverPort() : 0);
    return url;
}

void FakeHttpServer::on(const QByteArray& method, const QByteArray& path, ScriptedAnswer answer) {
    m_script.insert(method + ' ' + path, std::move(answer));
}

void FakeHttpServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_open.append(connection);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, raw = connection.get()] { readFrom(raw); });
        // deleteLater() is needed because the socket is still emitting this signal. Removing the
        // entry frees the Connection, so raw must not be used after that.
        connect(socket, &QTcpSocket::disconnected, this, [this, raw = connection.get()] {
            if (raw->socket)
                raw->socket->deleteLater();
            m_open.removeIf([raw](const auto& held) { return held.get() == raw; });
        });
        // Bytes that came in before readyRead was connected raise no new signal, so they are read
        // here.
        readFrom(connection.get());
    }
}

// Leaves the buffer untouched until a whole request is there, so after a nullopt the caller
// appends more bytes and parsing starts again from the front. Bytes of a following request stay in
// the buffer.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        throw std::runtime_error("malformed request line");
    RecordedRequest parsed;
    parsed.method = requestLine[0];
    parsed.target = requestLine[1];
    // A target of /a?x=1 gives path /a and query x=1.
    const qsizetype question = parsed.target.indexOf('?');
    parsed.path = question < 0 ? parsed.target : parsed.target.left(question);
    parsed.query = question < 0 ? QByteArray() : parsed.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            parsed.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    qsizetype consumed = headerEnd + 4;
    // For "5\r\nhello\r\n0\r\n\r\n", counted from the body's start: the size line ends at 1, data
    // starts at 3, and the next size line is at 3 + 5 + 2 = 10. The zero chunk there has dataStart
    // 13, so the body takes 15 bytes.
    if (parsed.header("transfer-encoding").toLower().contains("chunked")) {
        QByteArray body;
        qsizetype at = consumed;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            const qsizetype size =
                buffer.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok)
                throw std::runtime_error("malformed chunk size");
            const qsizetype dataStart = lineEnd + 2;
            if (buffer.size() < dataStart + size + 2)
                return std::nullopt;
            if (size == 0) {
                consumed = dataStart + 2;
                break;
            }
            body += buffer.mid(dataStart, size);
            at = dataStart + size + 2;
        }
        parsed.body = body;
    } else {
        // A request without the header counts as having no body, since an empty string converts to
        // 0.
        const qsizetype length = parsed.header("content-length").toLongLong();
        if (buffer.size() < consumed + length)
            return std::nullopt;
        parsed.body = buffer.mid(consumed, length);
        consumed += length;
    }
    buffer.remove(0, consumed);
    return parsed;
}

void FakeHttpServer::readFrom(Connection* connection) {
    if (!connection->socket)
        return;
    connection->buffer += connection->socket->readAll();
    // One read may bring several requests; they are handled in turn until the buffer has no whole
    // one or an answer is pending.
    while (!connection->busy) {
        const std::optional<RecordedRequest> request = takeRequest(connection->buffer);
        if (!request)
            return;
        m_requests.append(*request);
        // A slot connected directly runs before the script is looked up, so an answer it registers
        // already applies to this request.
        emit requestReceived(*request);
        respond(connection, *request);
    }
}

void FakeHttpServer::respond(Connection* connection, const RecordedRequest& request) {
    // The query is not part of the key, so GET /a?x=1 and GET /a share an answer. It is a copy, so
    // a later on() does not change an answer that is waiting.
    const ScriptedAnswer answer = m_script.value(request.method + ' ' + request.path, m_fallback);
    if (answer.neverAnswer) {
        connection->busy = true;
        return;
    }
    if (answer.delayMs <= 0) {
        write(connection, answer);
        return;
    }
    connection->busy = true;
    AbstractTimer* timer = m_time->createTimer(this).release();
    timer->setSingleShot(true);
    std::weak_ptr<Connection> weak;
    for (const auto& held : m_open) {
        if (held.get() == connection)
            weak = held;
    }
    connect(timer, &AbstractTimer::timeout, this, [this, weak, answer, timer] {
        timer->deleteLater();
        const auto connection = weak.lock();
        if (!connection || !connection->socket)
            return;
        // busy is cleared first because write() may set it again for a dripped body; readFrom()
        // then takes up requests that waited in the buffer.
        connection->busy = false;
        write(connection.get(), answer);
        readFrom(connection.get());
    });
    timer->start(answer.delayMs);
}

void FakeHttpServer::write(Connection* connection, const ScriptedAnswer& answer) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status);
    out += ' ' + answer.reason + "\r\n";
    bool chunked = false;
    for (const auto& [name, value] : answer.headers) {
        out += name + ": " + value + "\r\n";
        chunked = chunked || name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
    }
    // A scripted chunked body carries its own framing.
    if (!chunked)
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "\r\n";
    // With dripEveryMs 100 and a body of 3 bytes, the head goes out now, the bytes at 100, 200 and
    // 300 ms, and the tick at 400 ms ends the timer. busy stays set afterwards, so later requests
    // on this connection are not answered.
    if (answer.dripEveryMs > 0) {
        connection->socket->write(out);
        for (const auto& held : m_open) {
            if (held.get() == connection) {
                connection->busy = true;
                AbstractTimer* timer = m_time->createTimer(this).release();
                std::weak_ptr<Connection> weak = held;
                // Shared because the slot's captures are const, while the rest of the body shrinks
                // from tick to tick.
                auto left = std::make_shared<QByteArray>(answer.body);
                connect(timer, &AbstractTimer::timeout, this, [weak, left, timer] {
                    const auto open = weak.lock();
                    if (!open || !open->socket || left->isEmpty()) {
                        timer->stop();
                        timer->deleteLater();
                        return;
                    }
                    open->socket->write(left->left(1));
                    left->remove(0, 1);
                });
                timer->start(answer.dripEveryMs);
            }
        }
        return;
    }
    out += answer.body;
    connection->socket->write(out);
}
