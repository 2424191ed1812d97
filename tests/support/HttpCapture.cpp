/*
 * Each accepted socket hands its bytes to serve(), which cuts complete requests out of them,
 * stores each and writes back the response that respond() last set. Unfinished bytes stay with
 * their socket, so connections don't mix. The listener starts in the constructor, so url() has a
 * port straight away.
 */
#include "support/HttpCapture.h"

#include <QTcpSocket>

HttpCapture::HttpCapture(QObject* parent) : QTcpServer(parent) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void HttpCapture::respond(int status, QByteArray body, QByteArray contentType) {
    m_status = status;
    m_body = std::move(body);
    m_contentType = std::move(contentType);
}

QUrl HttpCapture::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void HttpCapture::serve(QTcpSocket* socket) {
    // Requests are parsed once the head and the announced body are complete.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() drops; a repeated header
        // keeps its last value.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's "\r\n\r\n": with headEnd 50 and length 10, 64 bytes must be
        // there, otherwise the request waits for the next readyRead.
        if (buffer.size() < headEnd + 4 + length)
            break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        m_requests.append(request);
        socket->write(
            "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: " + m_contentType +
            "\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        // Emitted after the append, so a slot finds this request last in requests().
        emit requestReceived();
    }
    socket->setProperty("buffer", buffer);
}
