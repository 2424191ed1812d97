#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/infrastructure/firebase/client/ChildListener.h"
#include "core/infrastructure/firebase/client/EventStreamParser.h"
#include "core/infrastructure/firebase/client/SubtreeCache.h"
#include "core/infrastructure/socketio/ReconnectBackoff.h"

class AbstractTimer;
class DatabaseClient;
class QNetworkAccessManager;
class QNetworkReply;

// The server-sent-event stream of one listened location and the listeners that share it:
// applies "put" and "patch" to the location's cache and hands each listener the resulting
// child changes. "keep-alive" only proves the link alive; "auth_revoked" refreshes the token
// and reconnects; "cancel" ends the stream for good. A stream that drops, falls silent or
// cannot be opened is opened again after a growing delay.
class DatabaseStream final : public QObject {
    Q_OBJECT

public:
    DatabaseStream(DatabaseClient& client, QString path, QNetworkAccessManager* network);
    ~DatabaseStream() override;

    const QString& path() const { return m_path; }
    QNetworkAccessManager* network() const { return m_network; }

    void addListener(quint64 id, ChildListener listener);
    void removeListener(quint64 id);
    bool hasListeners() const { return !m_order.isEmpty(); }
    // The database cancelled it; a new listener needs a new stream.
    bool isEnded() const { return m_ended; }

    void start();
    // Ends the stream for good: no connection, no callback from now on.
    void stop();

private:
    struct Entry {
        ChildListener listener;
        bool primed = false;
    };

    QCoro::Task<> connectWithToken(bool forceRefresh);
    void open(const QUrl& url, int hop);
    void dropReply();
    void onMetaData(int hop);
    void onReadyRead();
    void onFinished();
    void reconnectLater();
    void reconnectNow(bool forceRefresh);
    void handle(const StreamEvent& event);
    void apply(const QByteArray& event, const QByteArray& data);
    void prime(quint64 id);
    void deliver(const std::vector<ChildChange>& changes);
    void cancelled(const QString& reason);
    // Runs a listener's callback; what it throws goes to the crash guard and the stream goes
    // on. False when the stream was destroyed by the callback.
    bool guarded(const std::function<void()>& body);

    DatabaseClient& m_client;
    QString m_path;
    QNetworkAccessManager* m_network;
    QHash<quint64, Entry> m_listeners;
    QList<quint64> m_order;
    SubtreeCache m_cache;
    EventStreamParser m_parser;
    ReconnectBackoff m_backoff;
    QPointer<QNetworkReply> m_reply;
    bool m_live = false;
    bool m_ended = false;
    bool m_connecting = false;
    quint64 m_attempt = 0;
    std::unique_ptr<AbstractTimer> m_idle;
    std::unique_ptr<AbstractTimer> m_retry;
    bool m_retryWithRefresh = false;
};
