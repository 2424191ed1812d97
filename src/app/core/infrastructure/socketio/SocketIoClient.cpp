/*
 * Keeps a websocket session with a Socket.IO server going and pairs requests with their
 * acknowledgements. Incoming text enters at onFrame(), which answers pings and passes message
 * packets to onPacket(), where signals, event handlers and waiting coroutines are served. A
 * session ends in one of two ways: onLinkLost() drops the socket and schedules another attempt,
 * while stop() also clears m_active so that none follows. Both update the state and drop the
 * socket before they fail the waiting requests or emit, because code run from there may call back
 * into the client or delete it.
 */
#include "core/infrastructure/socketio/SocketIoClient.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

#include "core/crash/CrashGuard.h"
#include "core/infrastructure/socketio/SocketIoPacket.h"
#include "core/time/TimeSource.h"
#include "core/util/records/JsonReader.h"

Q_LOGGING_CATEGORY(lcSocketIo, "parlora.socketio")

namespace {

// The websocket address of the Engine.IO endpoint; the base address's path is the namespace.
QUrl engineUrl(const QUrl& base) {
    // Host and port carry over from the base address; its path, query and fragment do not. https
    // and wss become wss, any other scheme becomes ws.
    QUrl url = base;
    const QString scheme = base.scheme().toLower();
    url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss")
                      ? QStringLiteral("wss")
                      : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/socket.io/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    url.setFragment({});
    return url;
}

// A text member of the packet's object payload.
std::optional<QString> textMember(const SocketIoPacket& packet, std::string_view key) {
    // A missing payload, a payload that is no object and a member that is no text all give
    // nullopt, so callers supply their fallback in one place.
    if (!packet.data || !packet.data->root().isObject())
        return std::nullopt;
    const auto member = packet.data->root().find(key);
    if (!member || !member->isText())
        return std::nullopt;
    return textOf(member->text());
}

// Trailing slashes are cut so that "/chat/" and "/chat" name the same namespace; onPacket()
// compares the name exactly. An empty path means the root namespace "/".
QString namespaceOf(const QUrl& base) {
    QString path = base.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

}  // namespace

SocketIoArgs SocketIoClient::AckAwaiter::await_resume() {
    // The result is moved out, so an acknowledgement can be awaited only once.
    if (ack->error)
        std::rethrow_exception(ack->error);
    return std::move(*ack->result);
}

// Members are initialised in their declaration order: m_options has to come first because the
// clock, namespace and backoff are read from it, and m_time has to precede the timers it creates.
SocketIoClient::SocketIoClient(SocketIoOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_time(m_options.time ? *m_options.time : TimeSource::system())
    , m_namespace(namespaceOf(m_options.url))
    , m_backoff(m_options.reconnectionDelayMs, m_options.reconnectionDelayMaxMs,
                m_options.randomizationFactor)
    , m_watchdog(m_time.createTimer(this))
    , m_reconnectTimer(m_time.createTimer(this))
    , m_connectTimer(m_time.createTimer(this)) {
    m_watchdog->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    m_connectTimer->setSingleShot(true);
    // A server that accepts the connection but never completes the handshake must not hold
    // the client for good: the attempt fails and the next one follows the backoff.
    connect(m_connectTimer.get(), &AbstractTimer::timeout, this,
            [this] { onLinkLost(QStringLiteral("connect timeout")); });
    connect(m_watchdog.get(), &AbstractTimer::timeout, this,
            [this] { onLinkLost(QStringLiteral("ping timeout")); });
    connect(m_reconnectTimer.get(), &AbstractTimer::timeout, this, [this] {
        if (m_active)
            openTransport();
    });
}

// Both flags fall before the requests are failed: a coroutine resumed from here that emits again
// gets NotConnected instead of adding a new entry to a dying client. No signal is emitted.
SocketIoClient::~SocketIoClient() {
    m_active = false;
    m_connected = false;
    dropTransport();
    failPendingAcks(SocketIoError::Kind::Closed, "socket closed");
}

void SocketIoClient::connectToServer() {
    if (m_active)
        return;
    m_active = true;
    // A start by the owner begins again at the shortest delay, whereas reconnectLater() keeps the
    // count. While a retry is pending m_active is already true, so calling this does not shorten
    // the wait.
    m_backoff.reset();
    openTransport();
}

void SocketIoClient::reconnectLater() {
    if (m_active)
        return;
    m_active = true;
    scheduleReconnect();
}

void SocketIoClient::close() {
    // "4" is the Engine.IO message type and "1" the Socket.IO disconnect; for the namespace
    // "/chat" the text is "41/chat,".
    if (m_connected)
        send(QStringLiteral("41") +
             (m_namespace == QLatin1String("/") ? QString() : m_namespace + ','));
    stop(QStringLiteral("io client disconnect"), true);
}

void SocketIoClient::on(const QString& event, EventHandler handler) {
    m_handlers.insert(event, std::move(handler));
}

void SocketIoClient::off(const QString& event) {
    m_handlers.remove(event);
}

QCoro::Task<SocketIoArgs> SocketIoClient::emitWithAck(QString event, std::optional<Json> data) {
    // Thrown inside the coroutine, so the caller sees it when awaiting the task.
    if (!m_connected)
        throw SocketIoError(SocketIoError::Kind::NotConnected, "socket not connected");
    SocketIoPacket packet;
    packet.type = SocketIoPacket::Type::Event;
    packet.nsp = m_namespace;
    packet.id = m_nextAckId++;
    // The data stays a single argument even when it is a list: [1,2] is sent as ["name",[1,2]].
    Json payload = Json::array({event.toStdString()});
    if (data)
        payload.push_back(std::move(*data));
    packet.setData(std::move(payload));
    auto ack = std::make_shared<PendingAck>();
    ack->deadline = m_time.createTimer();
    ack->deadline->setSingleShot(true);
    // The slot holds the id and not the ack: the ack owns this timer, so a shared pointer in the
    // slot would form a cycle.
    connect(ack->deadline.get(), &AbstractTimer::timeout, this,
            [this, id = *packet.id] { failUnanswered(id); });
    ack->deadline->start(m_options.answerDeadlineMs);
    // Registered before sending: if the send itself brings the link down, failPendingAcks() finds
    // the entry, and await_ready() then sees the error without suspending.
    m_pendingAcks.emplace(*packet.id, ack);
    send(QStringLiteral("4") + packet.encode());
    // `this` may be gone once this resumes; only the ack is touched from here on. The awaiter
    // is a named local: GCC 12 may destroy a temporary awaiter twice.
    AckAwaiter awaiter{std::move(ack)};
    SocketIoArgs answer = co_await awaiter;
    co_return answer;
}

void SocketIoClient::openTransport() {
    // An earlier socket goes first, so that at most one feeds onFrame().
    dropTransport();
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    // A limit of 0 or less becomes 1; a negative value cast to quint64 would otherwise turn into a
    // huge limit.
    socket->setMaxAllowedIncomingMessageSize(
        quint64(std::max<qint64>(m_options.maxMessageBytes, 1)));
    m_connectTimer->start(m_options.connectTimeoutMs);
    connect(socket, &QWebSocket::textMessageReceived, this, &SocketIoClient::onFrame);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // The close code tells a refused oversized message (1009) from an ordinary close.
        onLinkLost(QStringLiteral("transport close (%1)").arg(int(socket->closeCode())));
    });
    // One failure may raise both error and disconnected. The first to arrive makes dropTransport()
    // cut the socket's connections to this client, so the loss is handled once.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](auto) {
                onLinkLost(QStringLiteral("transport error: ") + socket->errorString());
            });
    QNetworkRequest request(engineUrl(m_options.url));
    for (const auto& [name, value] : std::as_const(m_options.extraHeaders))
        request.setRawHeader(name, value);
    socket->open(request);
}

void SocketIoClient::onFrame(const QString& frame) {
    if (frame.isEmpty())
        return;
    switch (frame[0].unicode()) {
        case '0':
            onOpenPacket(frame.mid(1));
            break;
        case '1':
            onLinkLost(QStringLiteral("transport close"));
            break;
        case '2':
            // The pong repeats whatever followed the ping's type digit: "2probe" is answered with
            // "3probe". After the open packet only pings restart the watchdog; other traffic does
            // not.
            send(QStringLiteral("3") + frame.mid(1));
            restartWatchdog();
            break;
        case '4':
            // A packet that cannot be decoded is skipped and the link stays up.
            if (auto packet = SocketIoPacket::decode(QStringView(frame).mid(1)))
                onPacket(*packet);
            else
                qCWarning(lcSocketIo) << "unreadable packet skipped";
            break;
        case '6':
            break;
        default:
            qCWarning(lcSocketIo) << "unknown engine packet type" << frame[0];
    }
}

void SocketIoClient::onOpenPacket(const QString& payload) {
    // With exceptions off, broken JSON yields a discarded value that is no object, so both
    // fallbacks below apply.
    const Json open = Json::parse(payload.toStdString(), nullptr, false);
    const auto number = [&open](const char* key, int fallback) {
        const auto it = open.is_object() ? open.find(key) : open.end();
        // Accepts whole numbers from 1 to 2^30 - 1, so that the sum of two still fits an int: at
        // most 2147483646. Zero, negative, fractional or text values take the fallback.
        return it != open.end() && it->is_number_integer() && it->get<qint64>() > 0 &&
                       it->get<qint64>() < (1 << 30)
                   ? static_cast<int>(it->get<qint64>())
                   : fallback;
    };
    m_pingDeadlineMs = number("pingInterval", 25000) + number("pingTimeout", 20000);
    restartWatchdog();
    // Asks to join the namespace. The client counts as connected only once the server answers with
    // a Connect packet, and the connect timer keeps running until then.
    send(QStringLiteral("40") +
         (m_namespace == QLatin1String("/") ? QString() : m_namespace + ','));
}

void SocketIoClient::onPacket(const SocketIoPacket& packet) {
    if (packet.nsp != m_namespace) {
        qCWarning(lcSocketIo) << "packet dropped: namespace (not ours)";
        return;
    }
    switch (packet.type) {
        case SocketIoPacket::Type::Connect: {
            m_connectTimer->stop();
            m_connected = true;
            m_sid = textMember(packet, "sid").value_or(QString());
            // Both values are read before they are overwritten. If the first retry fails and the
            // second succeeds, next() has run twice, so reconnected(2) is emitted; the very first
            // connection emits connected() alone.
            const bool again = m_everConnected;
            const int attempts = m_backoff.attempts();
            m_everConnected = true;
            m_backoff.reset();
            qCInfo(lcSocketIo) << "connected";
            // A slot on connected() may delete the client, so the second signal depends on this
            // pointer.
            QPointer self(this);
            emit connected();
            if (self && again)
                emit reconnected(attempts);
            break;
        }
        case SocketIoPacket::Type::Disconnect:
            stop(QStringLiteral("io server disconnect"), true);
            break;
        case SocketIoPacket::Type::ConnectError: {
            const QString message =
                textMember(packet, "message").value_or(QStringLiteral("connection refused"));
            // Stopping comes before the signal so that a slot on connectError() can call
            // reconnectLater(), which does nothing while m_active is set.
            stop(message, false);
            qCWarning(lcSocketIo) << "connection refused:" << message;
            emit connectError(message);
            break;
        }
        case SocketIoPacket::Type::Ack: {
            // An answer that arrives after its deadline finds no entry, since failUnanswered() has
            // erased it, and is dropped like one without an id.
            const auto it = packet.id ? m_pendingAcks.find(*packet.id) : m_pendingAcks.end();
            if (it == m_pendingAcks.end()) {
                qCWarning(lcSocketIo) << "acknowledgement dropped: id (no request waits for it)";
                return;
            }
            // The local copy keeps the ack alive once it leaves the map. It is erased before
            // settling because the resumed coroutine may change the map or delete the client.
            auto ack = it->second;
            m_pendingAcks.erase(it);
            ack->result = SocketIoArgs(packet.data, 0);
            settle(ack);
            break;
        }
        case SocketIoPacket::Type::Event: {
            // decode() made sure that a text comes first.
            const SocketIoArgs all(packet.data, 0);
            const QString name = textOf(all.front().text());
            const auto handler = m_handlers.constFind(name);
            if (handler == m_handlers.constEnd()) {
                // Names come from the server; a name that is not ours is cut short in the log.
                qCDebug(lcSocketIo).noquote() << "event without a handler:" << name.left(64);
                return;
            }
            const SocketIoArgs args(packet.data, 1);
            // A copy: the handler may replace or remove itself.
            const EventHandler call = *handler;
            CrashGuard::run("socket event", [&] { call(args); });
            break;
        }
    }
}

void SocketIoClient::onLinkLost(const QString& reason) {
    // Ignores late reports after stop(). During the rest of this method m_active stays true, so a
    // slot that calls connectToServer() changes nothing and the retry below goes ahead.
    if (!m_active)
        return;
    const bool wasConnected = m_connected;
    m_connected = false;
    m_sid.clear();
    m_watchdog->stop();
    m_connectTimer->stop();
    dropTransport();
    QPointer self(this);
    failPendingAcks(SocketIoError::Kind::LinkLost, "socket link lost");
    if (!self)
        return;
    // A link lost before the server's Connect packet is reported as connectError(), one lost after
    // it as disconnected().
    if (wasConnected) {
        qCInfo(lcSocketIo) << "disconnected:" << reason;
        emit disconnected(reason);
    } else {
        qCWarning(lcSocketIo) << "connection failed:" << reason;
        emit connectError(reason);
    }
    // A slot may have deleted the client or called close(); neither may be followed by a retry.
    if (self && m_active)
        scheduleReconnect();
}

void SocketIoClient::stop(const QString& reason, bool emitDisconnected) {
    const bool wasConnected = m_connected;
    m_active = false;
    m_connected = false;
    m_sid.clear();
    m_watchdog->stop();
    m_reconnectTimer->stop();
    m_connectTimer->stop();
    dropTransport();
    QPointer self(this);
    failPendingAcks(SocketIoError::Kind::Closed, "socket closed");
    // Closing while still opening or waiting to retry emits nothing, as no connection was ever
    // announced. A refusal passes false because its caller emits connectError() instead.
    if (self && wasConnected && emitDisconnected) {
        qCInfo(lcSocketIo) << "disconnected:" << reason;
        emit disconnected(reason);
    }
}

void SocketIoClient::dropTransport() {
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket;
    // The pointer is cleared and the signals are cut before abort(), which could otherwise
    // re-enter onLinkLost(). Deletion is deferred because this may run inside one of the socket's
    // own signals.
    m_socket.clear();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SocketIoClient::scheduleReconnect() {
    if (!m_options.reconnection) {
        // With reconnection off the client becomes idle, so a later connectToServer() is able to
        // start it.
        m_active = false;
        return;
    }
    m_reconnectTimer->start(m_backoff.next());
}

void SocketIoClient::restartWatchdog() {
    m_watchdog->start(m_pingDeadlineMs);
}

void SocketIoClient::send(const QString& frame) {
    // Without a socket the text is dropped, not queued.
    if (m_socket)
        m_socket->sendTextMessage(frame);
}

void SocketIoClient::failPendingAcks(SocketIoError::Kind kind, const char* what) {
    // The map is emptied first: settling resumes coroutines on the spot, and they may reach
    // m_pendingAcks or delete the client while this loop runs on its own copy.
    auto pending = std::move(m_pendingAcks);
    m_pendingAcks.clear();
    for (auto& [id, ack] : pending) {
        ack->error = std::make_exception_ptr(SocketIoError(kind, what));
        settle(ack);
    }
}

void SocketIoClient::failUnanswered(qint64 id) {
    const auto it = m_pendingAcks.find(id);
    if (it == m_pendingAcks.end())
        return;
    auto ack = it->second;
    m_pendingAcks.erase(it);
    qCWarning(lcSocketIo) << "no acknowledgement within" << m_options.answerDeadlineMs << "ms";
    ack->error = std::make_exception_ptr(
        SocketIoError(SocketIoError::Kind::NoAnswer, "no acknowledgement within the deadline"));
    settle(ack);
}

// Expects the result or error to be set already. It is static because the client may be gone once
// the waiter resumes. A null waiter means the coroutine has not suspended yet and will find the
// outcome in await_ready(); the exchange prevents a second resume.
void SocketIoClient::settle(const std::shared_ptr<PendingAck>& ack) {
    // Settling may run inside the deadline's own signal: the timer goes once that is over.
    if (ack->deadline) {
        ack->deadline->stop();
        ack->deadline.release()->deleteLater();
    }
    if (auto waiter = std::exchange(ack->waiter, nullptr))
        waiter.resume();
}
