#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

#include "core/util/records/Json.h"
#include "support/FakeHttpServer.h"

class QTcpServer;
class QTcpSocket;
class TimeSource;

// The realtime database and its sign-in endpoints in-process, speaking their wire: REST reads
// and writes of "<path>.json" with "auth=" in the query, "print=silent" (204), the server-time
// placeholder, ETags with "if-match" (412 on a mismatch), "orderBy"/"limitToLast" on reads,
// server-sent-event streams ("put", "patch", "keep-alive", "cancel", "auth_revoked"), a 307
// redirect of every first request when asked, and the custom-token sign-in and token refresh
// under the paths that the platform's emulators use.
class FakeRealtimeDatabase final : public QObject {
    Q_OBJECT

public:
    explicit FakeRealtimeDatabase(QObject* parent = nullptr);
    ~FakeRealtimeDatabase() override;

    bool listen();
    // "http://127.0.0.1:<port>": the database's address.
    QUrl url() const;
    // "127.0.0.1:<port>": the sign-in endpoints, emulator style.
    QString authHost() const;
    void setTimeSource(TimeSource* time) { m_time = time; }

    // ---- sign-in ----
    // Custom tokens that the sign-in takes.
    void acceptCustomToken(const QString& token) { m_customTokens.insert(token); }
    // "expiresIn" of the tokens handed out, in seconds.
    void setTokenLifetime(int seconds) { m_lifetime = seconds; }
    // Every ID token handed out so far stops working; every open stream hears "auth_revoked"
    // (and is closed, as the database does).
    void revokeTokens();
    int signIns() const { return m_signIns; }
    int refreshes() const { return m_refreshes; }
    // The ID tokens handed out, oldest first.
    const QStringList& issuedTokens() const { return m_issued; }
    // Whether reads, writes and streams need a valid "auth=".
    void setRequireAuth(bool require) { m_requireAuth = require; }

    // ---- data ----
    Json value(const QString& path) const;
    // Sets a value as another writer would; streams hear of it.
    void setValue(const QString& path, Json value);
    void updateValues(const QString& path, const Json& fields);

    // ---- streams ----
    struct Stream {
        QPointer<QTcpSocket> socket;
        QString path;
        QString query;
        QString token;
        // The last value sent to a stream with a query (it is sent whole on every change).
        Json sent;
    };
    // Open streams, oldest first.
    QList<const Stream*> streams() const;
    QStringList streamPaths() const;
    // Sends a raw event to every stream of `path`, without changing the data.
    void sendEvent(const QString& path, const QByteArray& event, const QByteArray& data);
    void sendKeepAlive();
    // "cancel" to every stream of `path`, then closes them.
    void cancelStreams(const QString& path, const QByteArray& reason = "Permission denied");
    // Closes every stream's connection, as a lost link would.
    void dropStreams();
    // Answers every request whose path is not yet redirected with a 307 to the same address
    // under "/shard" (which serves the same data), as the database does to reach its shard.
    void setRedirect(bool redirect) { m_redirect = redirect; }
    // Answers every write (PUT, PATCH, DELETE) with `status` from now on; 0 stops it.
    void failWrites(int status) { m_failWrites = status; }
    // Runs just before a conditional write is checked, as a concurrent writer would.
    std::function<void()> beforeConditionalWrite;

    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Requests of `method` (all when empty) at database paths, as "METHOD path".
    QStringList calls(const QByteArray& method = {}) const;
    // The ETag the server gives `path`'s current value.
    QByteArray etagOf(const QString& path) const;

signals:
    void requestReceived(const RecordedRequest& request);

private:
    struct Connection;
    void accept();
    void readFrom(Connection* connection);
    void handle(Connection* connection, const RecordedRequest& request);
    void handleSignIn(Connection* connection, const RecordedRequest& request);
    void handleRefresh(Connection* connection, const RecordedRequest& request);
    void handleDatabase(Connection* connection, const RecordedRequest& request, QString path);
    void answer(Connection* connection, int status, const QByteArray& body,
                const HeaderList& headers = {});
    void answerJson(Connection* connection, int status, const Json& body,
                    const HeaderList& headers = {});
    bool authorised(const QString& token) const;
    QString issueToken();
    // Applies a write (set at `path`, or each field of an update) and tells the streams.
    void write(const QString& path, Json value, bool isUpdate);
    void notify(const QString& path, const Json& value, bool isUpdate);
    void sendTo(Stream& stream, const QByteArray& event, const Json& data);
    Json resolve(Json value) const;
    Json viewOf(const Stream& stream) const;

    std::unique_ptr<QTcpServer> m_server;
    TimeSource* m_time;
    Json m_root;
    QSet<QString> m_customTokens;
    QSet<QString> m_validTokens;
    QSet<QString> m_refreshTokens;
    QStringList m_issued;
    int m_lifetime = 3600;
    int m_signIns = 0;
    int m_refreshes = 0;
    int m_tokenCounter = 0;
    bool m_requireAuth = true;
    bool m_redirect = false;
    int m_failWrites = 0;
    QList<std::shared_ptr<Connection>> m_open;
    QList<std::shared_ptr<Stream>> m_streams;
    QList<RecordedRequest> m_requests;
};
