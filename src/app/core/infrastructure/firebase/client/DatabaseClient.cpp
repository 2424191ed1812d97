/*
 * Turns reads, writes and listeners on database locations into HTTP requests and streams. One-shot
 * operations go through call, which gets an ID token from the authentication, puts it into the
 * address and sends the request; the operation then reads the answer or turns a refusal into a
 * DatabaseError. Listeners on the same normalized path share one stream. One map finds a stream by
 * path and another by listener id, and both must agree: forgetStream takes a stream out of both
 * and gives back its place on a network manager.
 */
#include "core/infrastructure/firebase/client/DatabaseClient.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>

#include "core/config/AppConfig.h"
#include "core/infrastructure/firebase/client/CloudApp.h"
#include "core/infrastructure/firebase/client/DatabaseError.h"
#include "core/infrastructure/firebase/client/DatabasePath.h"
#include "core/infrastructure/firebase/client/DatabaseStream.h"
#include "core/infrastructure/firebase/client/DatabaseTransport.h"
#include "core/time/TimeSource.h"
#include "core/util/records/JsonParse.h"

Q_LOGGING_CATEGORY(lcDatabase, "parlora.database")

namespace {

// Streams per network manager: HTTP/1.1 gives each manager six connections per host, and one
// stays free for whatever else the manager has to do.
constexpr int kStreamsPerNetwork = 5;

// The reason in a refused call's body ({"error": "Permission denied"}).
std::string reasonOf(const RawAnswer& answer) {
    const Json body = Json::parse(answer.body.constData(),
                                  answer.body.constData() + answer.body.size(), nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return ": " + body["error"].get<std::string>();
    return {};
}

// Builds a text such as "PUT <resource>: 401: Permission denied". It names the resource and not
// the full address, whose query carries the token.
DatabaseError statusError(const QByteArray& method, const QString& path, const RawAnswer& answer) {
    return DatabaseError(
        DatabaseError::Kind::Status, answer.status,
        (QString::fromLatin1(method) + u' ' + database_path::resource(path)).toStdString() + ": " +
            std::to_string(answer.status) + reasonOf(answer));
}

// dump() throws on text that is not valid UTF-8; callers build the payload before call starts, so
// nothing has been sent by then.
QByteArray body(const Json& value) {
    return QByteArray::fromStdString(value.dump());
}

}  // namespace

Json serverTimestamp() {
    Json out = Json::object();
    out[".sv"] = "timestamp";
    return out;
}

DatabaseClientOptions DatabaseClientOptions::fromApp(const CloudApp& app, const AppConfig& config) {
    DatabaseClientOptions options;
    options.databaseUrl = QUrl(app.options().databaseUrl);
    options.apiKey = app.options().apiKey;
    options.authEndpoints =
        CloudAuthEndpoints::forEmulatorHost(config.value(AppConfig::kCloudAuthEmulatorHost));
    return options;
}

DatabaseClient::DatabaseClient(DatabaseClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    // Settled before the transport and the authentication are made, because both are given a
    // reference to this clock.
    if (!m_options.time)
        m_options.time = &TimeSource::system();
    m_transport = new DatabaseTransport(*m_options.time, this);
    m_auth = new CloudAuth(m_options.apiKey, m_options.authEndpoints, *m_transport, *m_options.time,
                           this);
}

DatabaseClient::~DatabaseClient() {
    // Streams first: they hold connections of the managers below.
    const auto streams = m_streams.values();
    // Emptied before the streams are deleted, so that code running during their destruction finds
    // none of them by path.
    m_streams.clear();
    qDeleteAll(streams);
}

QString DatabaseClient::lastChildQuery() {
    // Already encoded, "%22" for the quote and "%24" for "$", because urlOf adds a query as it
    // stands and parses strictly.
    return QStringLiteral("orderBy=%22%24key%22&limitToLast=1");
}

QUrl DatabaseClient::urlOf(const QString& path, const QString& idToken,
                           const QString& query) const {
    // Slashes at the end of the configured address are dropped, so it may be written with or
    // without one.
    QString text = m_options.databaseUrl.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/')) text.chop(1);
    text += database_path::resource(path);
    QStringList parts;
    // The token is encoded here while `query` must come encoded: a token and "print=silent" give
    // "?auth=<token>&print=silent". Without a token the parameter is left out altogether.
    if (!idToken.isEmpty())
        parts << QStringLiteral("auth=") + QString::fromLatin1(QUrl::toPercentEncoding(idToken));
    if (!query.isEmpty())
        parts << query;
    if (!parts.isEmpty())
        text += u'?' + parts.join(u'&');
    return QUrl(text, QUrl::StrictMode);
}

// Returns the answer whatever its status, so callers must check isSuccess(). The parameters are
// taken by value because they must outlive the suspensions, and they are passed on as copies
// because a second attempt sends them again.
QCoro::Task<RawAnswer> DatabaseClient::call(QByteArray method, QString path, QString query,
                                            QByteArray payload,
                                            QList<std::pair<QByteArray, QByteArray>> headers) {
    QPointer<DatabaseClient> self(this);
    for (int attempt = 0;; ++attempt) {
        // The first attempt takes the held token unless it is due; the second forces a refresh. A
        // second 401 is returned to the caller, so the loop runs twice at most.
        auto pendingToken = m_auth->idToken(attempt > 0);
        const QString token = co_await pendingToken;
        if (!self)
            throw DatabaseError(DatabaseError::Kind::Network, 0, "database client closed");
        auto pending = m_transport->send(method, urlOf(path, token, query), payload, headers,
                                         m_options.timeoutMs);
        RawAnswer answer = co_await pending;
        if (!self)
            throw DatabaseError(DatabaseError::Kind::Network, 0, "database client closed");
        // An ID token that the database no longer takes: once more with a fresh one.
        if (answer.status == 401 && attempt == 0 && m_auth->isSignedIn())
            continue;
        co_return answer;
    }
}

// Shares the request and error handling of getParsed, then copies the parsed tree into a Json that
// the caller may change.
QCoro::Task<Json> DatabaseClient::get(QString path, QString query) {
    auto pending = getParsed(path, query);
    const ParsedJson value = co_await pending;
    co_return value.root().toJson();
}

QCoro::Task<ParsedJson> DatabaseClient::getParsed(QString path, QString query) {
    auto pending = call("GET", path, query, {}, {});
    const RawAnswer answer = co_await pending;
    if (!answer.isSuccess())
        throw statusError("GET", path, answer);
    // An empty body counts as null, where the parser would refuse it.
    if (answer.body.trimmed().isEmpty())
        co_return ParsedJson(Json());
    try {
        co_return ParsedJson::parseBytes(answer.body);
    } catch (const Json::exception& error) {
        // Parser errors become a DatabaseError, so callers handle one exception type for refused
        // and unreadable answers alike.
        throw DatabaseError(DatabaseError::Kind::Malformed, answer.status,
                            "GET " + database_path::resource(path).toStdString() +
                                ": unreadable answer: " + error.what());
    }
}

QCoro::Task<> DatabaseClient::set(QString path, Json value) {
    auto pending = call("PUT", path, QStringLiteral("print=silent"), body(value),
                        {{"content-type", "application/json"}});
    const RawAnswer answer = co_await pending;
    if (!answer.isSuccess())
        throw statusError("PUT", path, answer);
}

QCoro::Task<> DatabaseClient::update(QString path, Json fields) {
    // Anything but an object is replaced by {}, so the request is still sent but sets no key.
    if (!fields.is_object())
        fields = Json::object();
    auto pending = call("PATCH", path, QStringLiteral("print=silent"), body(fields),
                        {{"content-type", "application/json"}});
    const RawAnswer answer = co_await pending;
    if (!answer.isSuccess())
        throw statusError("PATCH", path, answer);
}

QCoro::Task<> DatabaseClient::remove(QString path) {
    auto pending = call("DELETE", path, QStringLiteral("print=silent"), {}, {});
    const RawAnswer answer = co_await pending;
    if (!answer.isSuccess())
        throw statusError("DELETE", path, answer);
}

// Each attempt reads the value and its ETag, asks `change` for the new value and writes it on
// condition that the ETag still holds. `change` may therefore run several times, each time on a
// newly read value, and should have no lasting effects of its own. With `attempts` at 0 it throws
// the conflict without any request.
QCoro::Task<> DatabaseClient::setConditionally(
    QString path, std::function<std::optional<Json>(const Json&)> change, int attempts) {
    QPointer<DatabaseClient> self(this);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto reading = call("GET", path, {}, {}, {{"x-firebase-etag", "true"}});
        const RawAnswer current = co_await reading;
        if (!current.isSuccess())
            throw statusError("GET", path, current);
        const QByteArray etag = current.headers.value("etag");
        // Without an ETag the write could not be made conditional and might overwrite someone
        // else's change, so it stops here.
        if (etag.isEmpty())
            throw DatabaseError(DatabaseError::Kind::Malformed, current.status,
                                "GET " + database_path::resource(path).toStdString() +
                                    ": the answer carries no ETag");
        // Stays null when the body is empty, so `change` sees null for a location that holds
        // nothing.
        Json value;
        try {
            if (!current.body.trimmed().isEmpty())
                value = parseJson(std::string_view(current.body.constData(), current.body.size()));
        } catch (const Json::exception& error) {
            throw DatabaseError(DatabaseError::Kind::Malformed, current.status,
                                std::string("unreadable answer: ") + error.what());
        }
        const std::optional<Json> next = change(value);
        // Only an absent result skips the write; a result that holds a JSON null is sent like any
        // other value.
        if (!next)
            co_return;
        auto writing = call("PUT", path, QStringLiteral("print=silent"), body(*next),
                            {{"content-type", "application/json"}, {"if-match", etag}});
        const RawAnswer written = co_await writing;
        if (written.isSuccess())
            co_return;
        // 412 says that the ETag no longer matches, so the value changed after the read; any other
        // refusal would not be cured by reading again.
        if (written.status != 412)
            throw statusError("PUT", path, written);
        qCInfo(lcDatabase).noquote()
            << "conditional write of" << database_path::resource(path) << "lost a race; again";
    }
    throw DatabaseError(DatabaseError::Kind::Conflict, 412,
                        "PUT " + database_path::resource(path).toStdString() +
                            ": changed by others on every attempt");
}

ListenerRegistration DatabaseClient::listen(const QString& path, ChildListener listener) {
    // Normalized first, so that different spellings of one location find the same stream.
    const QString location = database_path::normalize(path);
    DatabaseStream* stream = m_streams.value(location);
    // An ended stream is not reused. Forgetting it also drops the ids of its listeners, so a later
    // unlisten with one of them does nothing.
    if (stream && stream->isEnded()) {
        forgetStream(stream);
        stream = nullptr;
    }
    if (!stream) {
        stream = new DatabaseStream(*this, location, acquireStreamNetwork());
        m_streams.insert(location, stream);
    }
    // Ids are not reused, so an old registration cannot remove a newer listener. The listener is
    // added before start(), so it is in place when the stream begins.
    const quint64 id = m_nextListenerId++;
    m_listenerStreams.insert(id, stream);
    stream->addListener(id, std::move(listener));
    stream->start();
    return ListenerRegistration(this, id);
}

QStringList DatabaseClient::streamPaths() const {
    return m_streams.keys();
}

void DatabaseClient::unlisten(quint64 id) {
    // take() gives null for an unknown id, which makes a second call for the same listener
    // harmless.
    DatabaseStream* stream = m_listenerStreams.take(id);
    if (!stream)
        return;
    stream->removeListener(id);
    // The last listener to leave closes the stream; until then the others keep it open.
    if (!stream->hasListeners())
        forgetStream(stream);
}

void DatabaseClient::forgetStream(DatabaseStream* stream) {
    // Compares the stream itself and not just its path, so a different stream registered there
    // stays in the map.
    if (m_streams.value(stream->path()) == stream)
        m_streams.remove(stream->path());
    // erase() returns the next entry, so the loop must not advance again after it.
    for (auto it = m_listenerStreams.begin(); it != m_listenerStreams.end();)
        it = it.value() == stream ? m_listenerStreams.erase(it) : std::next(it);
    releaseStreamNetwork(stream->network());
    stream->stop();
    // Later: this may run inside one of the stream's own callbacks.
    stream->deleteLater();
}

// Fills managers in order: the first five streams share one and the sixth makes a second. If a
// stream on the first then ends, the next new stream takes its place. The bindings are references,
// so the increment changes the stored count.
QNetworkAccessManager* DatabaseClient::acquireStreamNetwork() {
    for (auto& [network, streams] : m_streamNetworks)
        if (streams < kStreamsPerNetwork) {
            ++streams;
            return network;
        }
    auto* network = new QNetworkAccessManager(this);
    // The manager does not follow a redirect itself; the reply ends with the redirect status, for
    // the stream to deal with.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_streamNetworks.append({network, 1});
    return network;
}

// Lowers the count but keeps the manager, even at zero, for the next stream; as a child of this
// client it is deleted with it.
void DatabaseClient::releaseStreamNetwork(QNetworkAccessManager* network) {
    for (auto& [held, streams] : m_streamNetworks)
        if (held == network && streams > 0)
            --streams;
}
