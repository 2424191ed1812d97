#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

class TimeSource;

// How a `SocketIoClient` reaches its server. The address is the server's base address
// (http, https, ws or wss); a path in it names the namespace, as usual for Socket.IO.
struct SocketIoOptions {
    QUrl url;
    // Sent on the websocket upgrade request; never logged.
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    bool reconnection = true;
    int reconnectionDelayMs = 1000;
    int reconnectionDelayMaxMs = 5000;
    double randomizationFactor = 0.5;
    // From opening the transport to the server's connect packet; past it the attempt counts as
    // failed and the next one follows the backoff.
    int connectTimeoutMs = 20000;
    // From a request to its acknowledgement; past it the request fails while the link stays
    // up, so that a server that keeps the link alive but never answers holds nobody for good.
    int answerDeadlineMs = 60000;
    // A websocket message above this is refused: the link is closed and opened again.
    qint64 maxMessageBytes = 64ll * 1024 * 1024;
    // Clock of the ping watchdog and the reconnection delays; the system clock when null.
    TimeSource* time = nullptr;
};
