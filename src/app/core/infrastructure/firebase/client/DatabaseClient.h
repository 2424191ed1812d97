#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/client/ChildListener.h"
#include "core/infrastructure/firebase/client/CloudAuth.h"
#include "core/infrastructure/firebase/client/DatabaseTransport.h"
#include "core/infrastructure/firebase/client/ListenerRegistration.h"
#include "core/util/records/Json.h"
#include "core/util/records/ParsedJson.h"

class AppConfig;
class CloudApp;
class DatabaseStream;
class DatabaseTransport;
class QNetworkAccessManager;
class TimeSource;

struct PARLORA_APP_EXPORT DatabaseClientOptions {
    // The database's address, e.g. "https://<name>.<region>.example.com".
    QUrl databaseUrl;
    // The cloud project's web API key, for the sign-in endpoints.
    QString apiKey;
    CloudAuthEndpoints authEndpoints = CloudAuthEndpoints::forEmulatorHost({});
    // The clock of time-outs, refreshes and reconnection delays; the system clock when null.
    TimeSource* time = nullptr;
    int timeoutMs = 30'000;
    // A stream silent for this long is taken for dead (the database sends a keep-alive about
    // every 30 s) and reconnected.
    int streamIdleMs = 90'000;
    int reconnectMinMs = 1'000;
    int reconnectMaxMs = 30'000;

    // The options of the cloud application, with the sign-in endpoints of the configuration's
    // "cloud/auth_emulator_host" when it names one.
    static DatabaseClientOptions fromApp(const CloudApp& app, const AppConfig& config);
};

// Our client of the realtime database over its REST API: custom-token sign-in with refreshed
// ID tokens, one-shot reads and writes (the credential travels in the query and never reaches
// a log), conditional writes on ETags, and child listeners fed by one server-sent-event stream
// per listened location. Streams reconnect by themselves with a growing delay; their snapshot
// after a reconnection is diffed against the cache, so listeners hear nothing twice and miss
// nothing. Streams run on connections of their own, so they never hold up a write.
class PARLORA_APP_EXPORT DatabaseClient final : public QObject {
    Q_OBJECT

public:
    explicit DatabaseClient(DatabaseClientOptions options, QObject* parent = nullptr);
    ~DatabaseClient() override;

    CloudAuth& auth() { return *m_auth; }
    const DatabaseClientOptions& options() const { return m_options; }
    TimeSource& time() const { return *m_options.time; }

    // `orderBy="$key"&limitToLast=1`: the newest child by key.
    static QString lastChildQuery();

    // Reads `path` once; null when nothing is stored there. `query` is already encoded.
    QCoro::Task<Json> get(QString path, QString query = {});
    // The same parsed for reading (the fast path for large snapshots).
    QCoro::Task<ParsedJson> getParsed(QString path, QString query = {});
    // Writes (answered without a body): set replaces, update sets each key (a key may be a
    // path of several keys; null removes), remove deletes.
    QCoro::Task<> set(QString path, Json value);
    QCoro::Task<> update(QString path, Json fields);
    QCoro::Task<> remove(QString path);
    // Reads `path` with its ETag, lets `change` make the new value from the current one
    // (nothing: leave it) and writes it only if nobody changed it meanwhile, else tries again.
    // Throws DatabaseError (Conflict) after `attempts` lost races.
    QCoro::Task<> setConditionally(QString path,
                                   std::function<std::optional<Json>(const Json&)> change,
                                   int attempts = 10);

    // Listens to the children of `path`.
    ListenerRegistration listen(const QString& path, ChildListener listener);
    // Streams currently open, by path; for tests.
    QStringList streamPaths() const;

    // The address of a resource with the credential in its query. Never log it.
    QUrl urlOf(const QString& path, const QString& idToken, const QString& query = {}) const;

private:
    friend class ListenerRegistration;
    friend class DatabaseStream;

    // One call with a fresh token; a 401 is tried once more with a refreshed token.
    QCoro::Task<RawAnswer> call(QByteArray method, QString path, QString query, QByteArray body,
                                QList<std::pair<QByteArray, QByteArray>> headers);
    void unlisten(quint64 id);
    QNetworkAccessManager* acquireStreamNetwork();
    void releaseStreamNetwork(QNetworkAccessManager* network);
    void forgetStream(DatabaseStream* stream);

    DatabaseClientOptions m_options;
    DatabaseTransport* m_transport;
    CloudAuth* m_auth;
    QHash<QString, DatabaseStream*> m_streams;
    QHash<quint64, DatabaseStream*> m_listenerStreams;
    quint64 m_nextListenerId = 1;
    // Stream connections, a few streams per manager (HTTP/1.1 allows six per host each).
    QList<std::pair<QNetworkAccessManager*, int>> m_streamNetworks;
};

// The server-time placeholder: the database stores its own time in milliseconds instead.
PARLORA_APP_EXPORT Json serverTimestamp();
