#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/socketio/ReconnectBackoff.h"
#include "core/infrastructure/socketio/SocketIoArgs.h"
#include "core/infrastructure/socketio/SocketIoError.h"
#include "core/infrastructure/socketio/SocketIoOptions.h"

class AbstractTimer;
class QWebSocket;
class TimeSource;
struct SocketIoPacket;

// A Socket.IO 5 client over Engine.IO 4, websocket transport only.
//
// Nothing happens until connectToServer(). A link that is lost (the transport closes or fails,
// the connect does not complete within connectTimeoutMs, or the server's pings stop for longer
// than pingInterval + pingTimeout) is reopened after an exponential delay with jitter, each
// return announced by reconnected(); a refused connect and a disconnect by the server end the
// client's work instead, until the owner calls reconnectLater(). Requests that wait for their
// acknowledgement fail at once when the link goes down. Events and acknowledgements are handled
// on the owning thread in the order they arrive.
class PARLORA_APP_EXPORT SocketIoClient final : public QObject {
    Q_OBJECT

public:
    using Json = nlohmann::ordered_json;
    // Receives the event's arguments (the array after the event name).
    using EventHandler = std::function<void(const SocketIoArgs& args)>;

    explicit SocketIoClient(SocketIoOptions options, QObject* parent = nullptr);
    ~SocketIoClient() override;

    // Opens the connection; does nothing while one is open or being opened.
    void connectToServer();
    // Disconnects from our side; nothing reconnects afterwards.
    void close();

    // After a refusal or a server-side disconnect: opens the connection again once the next
    // backoff delay has passed (the delays keep growing until a connection succeeds). Does
    // nothing while the client is active.
    void reconnectLater();

    bool isConnected() const { return m_connected; }
    // Connected, opening, or waiting to reconnect; false after close(), a refusal or a
    // disconnect by the server.
    bool isActive() const { return m_active; }
    // The server's id of the current connection; empty while disconnected.
    QString sid() const { return m_sid; }

    // One handler per event name; a later one replaces it. Handlers run under the crash guard.
    void on(const QString& event, EventHandler handler);
    void off(const QString& event);

    // Emits `event` with `data` (or without arguments when none is given) and resumes with the
    // arguments of the acknowledgement. Throws SocketIoError when not connected, when the link
    // drops before the answer, when no answer comes within the answer deadline, or when the
    // client is closed meanwhile.
    QCoro::Task<SocketIoArgs> emitWithAck(QString event, std::optional<Json> data = std::nullopt);

    int pendingAcks() const { return static_cast<int>(m_pendingAcks.size()); }

signals:
    // Every connection, the first and each return after a lost link.
    void connected();
    // A connection after the first one; `attempts` counts the tries it took.
    void reconnected(int attempts);
    void disconnected(const QString& reason);
    // The connection could not be made: a transport failure (retried) or a refusal (not).
    void connectError(const QString& message);

private:
    struct PendingAck {
        std::optional<SocketIoArgs> result;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        std::unique_ptr<AbstractTimer> deadline;
    };
    struct AckAwaiter {
        std::shared_ptr<PendingAck> ack;
        bool await_ready() const noexcept { return ack->result || ack->error; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { ack->waiter = handle; }
        SocketIoArgs await_resume();
    };

    void openTransport();
    void onFrame(const QString& frame);
    void onOpenPacket(const QString& payload);
    void onPacket(const SocketIoPacket& packet);
    void onLinkLost(const QString& reason);
    void stop(const QString& reason, bool emitDisconnected);
    void dropTransport();
    void scheduleReconnect();
    void restartWatchdog();
    void send(const QString& frame);
    void failPendingAcks(SocketIoError::Kind kind, const char* what);
    void failUnanswered(qint64 id);
    static void settle(const std::shared_ptr<PendingAck>& ack);

    SocketIoOptions m_options;
    TimeSource& m_time;
    QString m_namespace;
    ReconnectBackoff m_backoff;
    QPointer<QWebSocket> m_socket;
    std::unique_ptr<AbstractTimer> m_watchdog;
    std::unique_ptr<AbstractTimer> m_reconnectTimer;
    std::unique_ptr<AbstractTimer> m_connectTimer;
    QHash<QString, EventHandler> m_handlers;
    std::map<qint64, std::shared_ptr<PendingAck>> m_pendingAcks;
    qint64 m_nextAckId = 0;
    int m_pingDeadlineMs = 45000;
    bool m_active = false;  // wants a connection: opening, connected, or waiting to reconnect
    bool m_connected = false;
    bool m_everConnected = false;
    QString m_sid;
};
