/*
 * Keeps a JSON tree in memory and serves it over a local HTTP socket as plain reads, writes and
 * event streams, next to endpoints that trade custom and refresh tokens for id tokens. A database
 * request goes from accept() through readFrom() and handle() to handleDatabase(). Writes over the
 * wire and setValue() or updateValues() end in the same write(), which changes m_root and then has
 * notify() tell the open streams, so a client sees both kinds alike. Writing null or an empty
 * object deletes. listen() must come before url() is of use.
 */
#include "support/FakeRealtimeDatabase.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>

#include "core/infrastructure/firebase/client/DatabasePath.h"
#include "core/infrastructure/firebase/client/SubtreeCache.h"
#include "core/time/TimeSource.h"

struct FakeRealtimeDatabase::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool streaming = false;
};

namespace {

using Segments = std::vector<std::string>;

Segments segmentsOf(const QString& path) {
    return database_path::segments(path.toStdString());
}

QString joined(const Segments& segments) {
    QStringList parts;
    for (const auto& s : segments) parts << QString::fromStdString(s);
    return parts.join(u'/');
}

// Compares whole segments, so "ab" is not below "a". An empty prefix, the root, matches any path.
// The size test comes first because std::equal reads prefix.size() elements of whole.
bool startsWith(const Segments& whole, const Segments& prefix) {
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

bool isEmptyValue(const Json& value) {
    return value.is_null() || (value.is_object() && value.empty());
}

// Works from the leaves up, so an object left empty by its children goes as well:
// {"a":{"b":null},"c":1} becomes {"c":1}. The value passed in may itself end as {}, which is left
// for the caller to remove. Arrays are not searched.
void prune(Json& value) {
    if (!value.is_object())
        return;
    for (auto it = value.begin(); it != value.end();) {
        prune(*it);
        it = isEmptyValue(*it) ? value.erase(it) : std::next(it);
    }
}

// Walks down one segment per call and tidies up on the way back. Writing null at a/b in
// {"a":{"b":1}} first removes b, then a, since it is now empty, and leaves {}.
void setAt(Json& node, const Segments& path, std::size_t depth, Json value) {
    if (depth == path.size()) {
        prune(value);
        node = std::move(value);
        return;
    }
    // A write below a plain value replaces that value with an object: 2 at a/b turns {"a":1} into
    // {"a":{"b":2}}. A delete there has nothing to remove and leaves the plain value in place.
    if (!node.is_object()) {
        if (isEmptyValue(value))
            return;
        node = Json::object();
    }
    auto it = node.find(path[depth]);
    if (it == node.end()) {
        if (isEmptyValue(value))
            return;
        it = node.emplace(path[depth], nullptr).first;
    }
    setAt(*it, path, depth + 1, std::move(value));
    // A value such as {"x":null} passes the checks above and becomes empty in prune(), so the
    // child is tested again here.
    if (isEmptyValue(*it))
        node.erase(path[depth]);
}

// The pointer leads into the tree and is good until the next write. A path that runs through a
// plain value or an array counts as absent.
const Json* find(const Json& root, const Segments& path) {
    const Json* node = &root;
    for (const auto& key : path) {
        if (!node->is_object())
            return nullptr;
        const auto it = node->find(key);
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node;
}

// The last `count` children by the database's key order.
Json lastChildren(const Json& value, int count) {
    if (!value.is_object())
        return value;
    std::vector<std::string> keys;
    for (const auto& [key, child] : value.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end(), ChildKeyLess());
    Json out = Json::object();
    // Five keys and a count of 2 start at index 3. The sizes are compared first because an
    // unsigned subtraction would wrap round when there are fewer keys than asked for.
    for (std::size_t i = keys.size() > std::size_t(count) ? keys.size() - count : 0;
         i < keys.size(); ++i)
        out[keys[i]] = value[keys[i]];
    return out.empty() ? Json() : out;
}

QByteArray reasonPhrase(int status) {
    return ScriptedAnswer::standardReason(status);
}

}  // namespace

FakeRealtimeDatabase::FakeRealtimeDatabase(QObject* parent)
    : QObject(parent), m_time(&TimeSource::system()) {}

FakeRealtimeDatabase::~FakeRealtimeDatabase() {
    for (const auto& connection : m_open)
        if (connection->socket)
            connection->socket->disconnect(this);
}

bool FakeRealtimeDatabase::listen() {
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &FakeRealtimeDatabase::accept);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeRealtimeDatabase::url() const {
    return QUrl(QStringLiteral("http://") + authHost());
}

QString FakeRealtimeDatabase::authHost() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_server ? m_server->serverPort() : 0);
}

// ---- data ----

Json FakeRealtimeDatabase::value(const QString& path) const {
    const Json* found = find(m_root, segmentsOf(path));
    return found ? *found : Json();
}

void FakeRealtimeDatabase::setValue(const QString& path, Json value) {
    write(path, resolve(std::move(value)), false);
}

void FakeRealtimeDatabase::updateValues(const QString& path, const Json& fields) {
    write(path, resolve(fields), true);
}

// The tag is a hash of the serialised value, so no version has to be stored. A path with nothing
// there hashes "null", which lets a client make a write conditional on absence.
QByteArray FakeRealtimeDatabase::etagOf(const QString& path) const {
    return QCryptographicHash::hash(QByteArray::fromStdString(value(path).dump()),
                                    QCryptographicHash::Sha1)
        .toBase64();
}

// {".sv":"timestamp"} becomes the clock's milliseconds, at any depth of nested objects. The object
// must have that one key; other .sv forms stay as plain data. Callers resolve before write(), so
// the tree and the events hold the same number.
Json FakeRealtimeDatabase::resolve(Json value) const {
    if (value.is_object()) {
        if (value.size() == 1 && value.contains(".sv") && value[".sv"] == "timestamp")
            return m_time->nowMs();
        for (auto& [key, child] : value.items()) child = resolve(std::move(child));
    }
    return value;
}

// Field names of an update may be paths: {"b/c":1} at a sets a/b/c and leaves other children of a
// alone. The tree is changed before notify(), which reads it for streams below the written path.
// value goes to setAt() as a copy because the event still needs it.
void FakeRealtimeDatabase::write(const QString& path, Json value, bool isUpdate) {
    const Segments at = segmentsOf(path);
    if (isUpdate) {
        if (!value.is_object())
            return;
        for (const auto& [key, field] : value.items()) {
            Segments full = at;
            for (auto& s : database_path::segments(key)) full.push_back(std::move(s));
            setAt(m_root, full, 0, field);
        }
    } else {
        setAt(m_root, at, 0, value);
    }
    notify(path, value, isUpdate);
}

Json FakeRealtimeDatabase::viewOf(const Stream& stream) const {
    const Json current = value(stream.path);
    const QUrlQuery query(stream.query);
    if (query.hasQueryItem(QStringLiteral("limitToLast")))
        return lastChildren(current, query.queryItemValue(QStringLiteral("limitToLast")).toInt());
    return current;
}

void FakeRealtimeDatabase::notify(const QString& path, const Json& value, bool isUpdate) {
    const Segments written = segmentsOf(path);
    for (const auto& held : m_streams) {
        Stream& stream = *held;
        if (!stream.socket)
            continue;
        const Segments listened = segmentsOf(stream.path);
        // A filtered view can gain and lose children through one write, so it is computed anew and
        // sent whole, and just when it differs from the last one sent.
        if (!stream.query.isEmpty()) {
            Json view = viewOf(stream);
            if (view != stream.sent) {
                Json event = Json::object();
                event["path"] = "/";
                event["data"] = view;
                sendTo(stream, "put", event);
                stream.sent = std::move(view);
            }
            continue;
        }
        // The event path is relative to the stream: a write to rooms/1/name reaches a stream on
        // rooms as /1/name, and a write to rooms itself as /. Data goes out as written, nulls
        // included.
        if (startsWith(written, listened)) {
            const Segments rest(written.begin() + listened.size(), written.end());
            Json event = Json::object();
            event["path"] = "/" + joined(rest).toStdString();
            event["data"] = value;
            sendTo(stream, isUpdate ? "patch" : "put", event);
            continue;
        }
        if (!startsWith(listened, written))
            continue;
        // A put above the stream replaces what lies below it. A patch counts when one of its
        // fields lies above or below the stream's path: at a, a field b concerns a stream on
        // a/b/c, a field x does not.
        bool touched = !isUpdate;
        if (isUpdate && value.is_object())
            for (const auto& [key, field] : value.items()) {
                Segments full = written;
                for (auto& s : database_path::segments(key)) full.push_back(std::move(s));
                touched = touched || startsWith(full, listened) || startsWith(listened, full);
            }
        if (!touched)
            continue;
        Json event = Json::object();
        event["path"] = "/";
        event["data"] = this->value(stream.path);
        sendTo(stream, "put", event);
    }
}

void FakeRealtimeDatabase::sendTo(Stream& stream, const QByteArray& event, const Json& data) {
    if (!stream.socket)
        return;
    // dump() without indentation keeps the JSON on one line, as a single data field requires; the
    // blank line ends the event.
    stream.socket->write("event: " + event + "\ndata: " + QByteArray::fromStdString(data.dump()) +
                         "\n\n");
}

// ---- streams ----

QList<const FakeRealtimeDatabase::Stream*> FakeRealtimeDatabase::streams() const {
    QList<const Stream*> out;
    for (const auto& stream : m_streams)
        if (stream->socket)
            out << stream.get();
    return out;
}

QStringList FakeRealtimeDatabase::streamPaths() const {
    QStringList out;
    for (const Stream* stream : streams()) out << stream->path;
    return out;
}

void FakeRealtimeDatabase::sendEvent(const QString& path, const QByteArray& event,
                                     const QByteArray& data) {
    // Stream paths are stored normalised, so the argument must be too before comparing. The bytes
    // go out as given and the tree is not touched.
    const QString location = database_path::normalize(path);
    for (const auto& stream : m_streams)
        if (stream->socket && stream->path == location)
            stream->socket->write("event: " + event + "\ndata: " + data + "\n\n");
}

void FakeRealtimeDatabase::sendKeepAlive() {
    for (const auto& stream : m_streams)
        if (stream->socket)
            stream->socket->write("event: keep-alive\ndata: null\n\n");
}

void FakeRealtimeDatabase::cancelStreams(const QString& path, const QByteArray& reason) {
    const QString location = database_path::normalize(path);
    // Closing a socket can run the disconnected handler, which removes entries from m_streams. The
    // copy keeps the loop and the streams in it valid.
    const auto held = m_streams;
    for (const auto& stream : held)
        if (stream->socket && stream->path == location) {
            stream->socket->write("event: cancel\ndata: " + reason + "\n\n");
            // disconnectFromHost() sends pending bytes before closing, so the event above still
            // goes out; abort() in dropStreams() throws them away.
            stream->socket->disconnectFromHost();
        }
}

void FakeRealtimeDatabase::dropStreams() {
    const auto held = m_streams;
    for (const auto& stream : held)
        if (stream->socket)
            stream->socket->abort();
    m_streams.clear();
}

void FakeRealtimeDatabase::revokeTokens() {
    // Cleared before the streams close, so a client that reconnects at once with its old token
    // gets 401 when authorisation is required. Refresh tokens stay valid and can fetch a new one.
    m_validTokens.clear();
    const auto held = m_streams;
    for (const auto& stream : held)
        if (stream->socket) {
            stream->socket->write(
                "event: auth_revoked\ndata: \"credential is no longer valid\"\n\n");
            stream->socket->disconnectFromHost();
        }
}

QStringList FakeRealtimeDatabase::calls(const QByteArray& method) const {
    QStringList out;
    for (const auto& request : m_requests) {
        if (request.path.contains("googleapis.com"))
            continue;
        if (!method.isEmpty() && request.method != method)
            continue;
        // Cutting six characters turns /shard/a.json into /a.json. A request that was redirected
        // and then followed appears twice, once for each hop.
        QByteArray path = request.path;
        if (path.startsWith("/shard"))
            path = path.mid(6);
        out << QString::fromLatin1(request.method) + u' ' + QUrl::fromPercentEncoding(path);
    }
    return out;
}

// ---- the wire ----

void FakeRealtimeDatabase::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_open.append(connection);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, raw = connection.get()] { readFrom(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw = connection.get()] {
            if (raw->socket)
                raw->socket->deleteLater();
            // Must come before the removal from m_open, which frees raw.
            m_streams.removeIf([raw](const auto& s) { return s->socket == raw->socket; });
            m_open.removeIf([raw](const auto& held) { return held.get() == raw; });
        });
    }
}

void FakeRealtimeDatabase::readFrom(Connection* connection) {
    if (!connection->socket)
        return;
    connection->buffer += connection->socket->readAll();
    while (!connection->streaming) {
        std::optional<RecordedRequest> taken;
        try {
            taken = takeRequest(connection->buffer);
        } catch (const std::runtime_error&) {
            // A request that cannot be parsed gets no answer. abort() emits disconnected, which
            // may free the connection, so nothing may touch it afterwards.
            connection->socket->abort();
            return;
        }
        if (!taken)
            return;
        const RecordedRequest& request = *taken;
        m_requests.append(request);
        emit requestReceived(request);
        handle(connection, request);
        if (!connection->socket)
            return;
    }
}

void FakeRealtimeDatabase::answer(Connection* connection, int status, const QByteArray& body,
                                  const HeaderList& headers) {
    if (!connection->socket)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    bool typed = false;
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\r\n";
        typed = typed || name.compare("content-type", Qt::CaseInsensitive) == 0;
    }
    if (!typed && !body.isEmpty())
        out += "Content-Type: application/json; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    connection->socket->write(out);
}

void FakeRealtimeDatabase::answerJson(Connection* connection, int status, const Json& body,
                                      const HeaderList& headers) {
    answer(connection, status, QByteArray::fromStdString(body.dump()), headers);
}

void FakeRealtimeDatabase::handle(Connection* connection, const RecordedRequest& request) {
    const QString path = QUrl::fromPercentEncoding(request.path);
    if (request.method == "POST" &&
        path.endsWith(
            QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken")))
        return handleSignIn(connection, request);
    if (request.method == "POST" &&
        path.endsWith(QStringLiteral("/securetoken.googleapis.com/v1/token")))
        return handleRefresh(connection, request);
    // Has to come before the redirect test, or a client that followed the redirect would be sent
    // on again without end. mid(6) keeps the slash: /shard/a.json becomes /a.json.
    if (path.startsWith(QStringLiteral("/shard/")))
        return handleDatabase(connection, request, path.mid(6));
    if (m_redirect) {
        // Built from the raw path and query, so escapes survive. 307 makes the client repeat the
        // same method and body.
        QByteArray location = url().toEncoded() + "/shard" + request.path;
        if (!request.query.isEmpty())
            location += '?' + request.query;
        return answer(connection, 307, {}, {{"Location", location}});
    }
    handleDatabase(connection, request, path);
}

QString FakeRealtimeDatabase::issueToken() {
    const QString token = QStringLiteral("id-token-%1").arg(++m_tokenCounter);
    m_validTokens.insert(token);
    m_issued << token;
    return token;
}

bool FakeRealtimeDatabase::authorised(const QString& token) const {
    return !m_requireAuth || m_validTokens.contains(token);
}

void FakeRealtimeDatabase::handleSignIn(Connection* connection, const RecordedRequest& request) {
    const Json body = Json::parse(request.body.constData(),
                                  request.body.constData() + request.body.size(), nullptr, false);
    const QString token = body.is_object() && body.contains("token") && body["token"].is_string()
                              ? QString::fromStdString(body["token"].get<std::string>())
                              : QString();
    if (!m_customTokens.contains(token))
        return answerJson(
            connection, 400,
            Json::parse(R"({"error":{"code":400,"message":"INVALID_CUSTOM_TOKEN"}})"));
    ++m_signIns;
    const QString refresh = QStringLiteral("refresh-%1").arg(m_signIns);
    m_refreshTokens.insert(refresh);
    Json out = Json::object();
    out["kind"] = "identitytoolkit#VerifyCustomTokenResponse";
    out["idToken"] = issueToken().toStdString();
    out["refreshToken"] = refresh.toStdString();
    out["expiresIn"] = std::to_string(m_lifetime);
    out["isNewUser"] = false;
    answerJson(connection, 200, out);
}

void FakeRealtimeDatabase::handleRefresh(Connection* connection, const RecordedRequest& request) {
    const QUrlQuery form(QString::fromUtf8(request.body));
    // Taken fully encoded and decoded once, because QUrlQuery's default form leaves some escapes
    // in place.
    const QString refresh = QUrl::fromPercentEncoding(
        form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyEncoded).toUtf8());
    if (form.queryItemValue(QStringLiteral("grant_type")) != u"refresh_token" ||
        !m_refreshTokens.contains(refresh))
        return answerJson(
            connection, 400,
            Json::parse(R"({"error":{"code":400,"message":"INVALID_REFRESH_TOKEN"}})"));
    ++m_refreshes;
    Json out = Json::object();
    out["access_token"] = "access";
    out["expires_in"] = std::to_string(m_lifetime);
    out["token_type"] = "Bearer";
    out["refresh_token"] = refresh.toStdString();
    out["id_token"] = issueToken().toStdString();
    out["user_id"] = "operator";
    answerJson(connection, 200, out);
}

void FakeRealtimeDatabase::handleDatabase(Connection* connection, const RecordedRequest& request,
                                          QString path) {
    if (!path.endsWith(QStringLiteral(".json")))
        return answerJson(connection, 404, Json::parse(R"({"error":"404 Not Found"})"));
    path.chop(5);
    path = database_path::normalize(path);
    const QUrlQuery query(QString::fromLatin1(request.query));
    const QString token = QUrl::fromPercentEncoding(
        query.queryItemValue(QStringLiteral("auth"), QUrl::FullyEncoded).toUtf8());
    if (!authorised(token))
        return answerJson(connection, 401, Json::parse(R"({"error":"Permission denied"})"));
    const bool silent = query.queryItemValue(QStringLiteral("print")) == u"silent";

    if (request.method == "GET" && request.header("accept").contains("text/event-stream")) {
        // Stops readFrom() from parsing on. The head has no Content-Length, as the body lasts
        // until the socket closes.
        connection->streaming = true;
        connection->socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n"
            "Cache-Control: no-cache\r\nAccess-Control-Allow-Origin: *\r\n\r\n");
        auto stream = std::make_shared<Stream>();
        stream->socket = connection->socket;
        stream->path = path;
        QUrlQuery rest = query;
        // Without auth, a stream that has no other parameter gets an empty query, and notify()
        // treats it as unfiltered.
        rest.removeAllQueryItems(QStringLiteral("auth"));
        stream->query = rest.query(QUrl::FullyDecoded);
        stream->token = token;
        // The first event carries this same view, so a query stream hears nothing more until a
        // write changes it.
        stream->sent = viewOf(*stream);
        m_streams.append(stream);
        Json event = Json::object();
        event["path"] = "/";
        event["data"] = stream->sent;
        sendTo(*stream, "put", event);
        return;
    }
    if (request.method == "GET") {
        Json current = value(path);
        if (query.hasQueryItem(QStringLiteral("limitToLast")))
            current =
                lastChildren(current, query.queryItemValue(QStringLiteral("limitToLast")).toInt());
        HeaderList headers;
        if (request.header("x-firebase-etag") == "true")
            headers.append({"ETag", etagOf(path)});
        return answerJson(connection, 200, current, headers);
    }
    if (request.method != "PUT" && request.method != "PATCH" && request.method != "DELETE")
        return answerJson(connection, 405, Json::parse(R"({"error":"method not allowed"})"));
    // Doubles as switch and status: 0 lets writes through, 503 refuses them with 503 and leaves
    // the tree alone.
    if (m_failWrites)
        return answerJson(connection, m_failWrites, Json::parse(R"({"error":"refused"})"));

    // Stays null for DELETE, which makes the write below a removal.
    Json body;
    if (request.method != "DELETE") {
        body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(),
                           nullptr, false);
        if (body.is_discarded())
            return answerJson(
                connection, 400,
                Json::parse(R"({"error":"Invalid data; couldn't parse JSON object."})"));
    }
    if (request.hasHeader("if-match")) {
        // The hook runs once, before the tags are compared, so a change it makes at this path
        // shows up as a conflict. It is emptied before the call, so a hook may install the next
        // one.
        if (beforeConditionalWrite)
            std::exchange(beforeConditionalWrite, nullptr)();
        // 412 carries the current value and tag, so the client can retry without another read.
        if (request.header("if-match") != etagOf(path))
            return answerJson(connection, 412, value(path), {{"ETag", etagOf(path)}});
    }
    body = resolve(std::move(body));
    const bool isUpdate = request.method == "PATCH";
    if (isUpdate && !body.is_object())
        return answerJson(connection, 400,
                          Json::parse(R"({"error":"Invalid data; couldn't parse JSON object."})"));
    write(path, body, isUpdate);
    if (silent)
        return answer(connection, 204, {});
    answerJson(connection, 200, body);
}
