/*
 * Keeps one long-lived event connection to a database location and turns what arrives into
 * listener callbacks. Control runs from connectWithToken through open to onReadyRead, where parsed
 * events go to handle and apply, which updates the cache and then primes or informs listeners. Two
 * timers drive recovery: m_idle ends a silent connection, m_retry opens the next one after the
 * backoff delay. The cache outlives a reconnect, so a repeated snapshot yields only differences.
 * Callbacks may remove listeners or destroy the stream, so the code looks entries up again and
 * checks a QPointer after running them.
 */
#include "core/infrastructure/firebase/client/DatabaseStream.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "core/async/Detach.h"
#include "core/crash/CrashGuard.h"
#include "core/infrastructure/firebase/client/DatabaseClient.h"
#include "core/infrastructure/firebase/client/DatabasePath.h"
#include "core/infrastructure/firebase/client/DatabaseTransport.h"
#include "core/time/TimeSource.h"
#include "core/util/records/ParsedJson.h"

Q_LOGGING_CATEGORY(lcDatabaseStream, "parlora.database.stream")

namespace {

bool isStreamRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

DatabaseStream::DatabaseStream(DatabaseClient& client, QString path, QNetworkAccessManager* network)
    : QObject(&client)
    , m_client(client)
    , m_path(std::move(path))
    , m_network(network)
    , m_backoff(client.options().reconnectMinMs, client.options().reconnectMaxMs) {
    m_idle = client.time().createTimer();
    m_idle->setSingleShot(true);
    connect(m_idle.get(), &AbstractTimer::timeout, this, [this] {
        qCInfo(lcDatabaseStream).noquote() << "stream of" << m_path << "fell silent; reconnecting";
        reconnectNow(false);
    });
    m_retry = client.time().createTimer();
    m_retry->setSingleShot(true);
    connect(m_retry.get(), &AbstractTimer::timeout, this, [this] {
        // Taking the flag and clearing it in one step makes a forced token refresh apply to this
        // attempt only; a later retry asks for one again if it needs it.
        const bool refresh = std::exchange(m_retryWithRefresh, false);
        detach(connectWithToken(refresh), "database stream");
    });
}

DatabaseStream::~DatabaseStream() {
    m_ended = true;
    dropReply();
}

// The listener starts unprimed, and deliver passes over it until prime has handed it the cached
// children. A change arriving in between is therefore seen once, as part of the cached value, and
// not a second time as a change.
void DatabaseStream::addListener(quint64 id, ChildListener listener) {
    m_listeners.insert(id, Entry{std::move(listener), false});
    m_order.append(id);
    // A latecomer gets the cached value as its first one, after the caller has returned.
    if (m_cache.hasSnapshot())
        QTimer::singleShot(0, this, [this, id] { prime(id); });
}

void DatabaseStream::removeListener(quint64 id) {
    m_listeners.remove(id);
    m_order.removeOne(id);
}

void DatabaseStream::start() {
    if (m_ended || m_connecting || m_reply)
        return;
    detach(connectWithToken(false), "database stream");
}

void DatabaseStream::stop() {
    qCDebug(lcDatabaseStream).noquote() << "stream of" << m_path << "stopped";
    m_ended = true;
    // Raising the attempt number makes a connectWithToken still waiting for its token return
    // without opening anything.
    ++m_attempt;
    m_retry->stop();
    dropReply();
    m_listeners.clear();
    m_order.clear();
}

QCoro::Task<> DatabaseStream::connectWithToken(bool forceRefresh) {
    // The wait for a token can outlast the stream, so `self` must be tested before any member is
    // touched after it.
    QPointer<DatabaseStream> self(this);
    const quint64 attempt = ++m_attempt;
    m_connecting = true;
    QString token;
    try {
        auto pending = m_client.auth().idToken(forceRefresh);
        token = co_await pending;
    } catch (const std::exception& error) {
        // A superseded attempt leaves m_connecting alone, because the flag now belongs to the
        // newer attempt that raised m_attempt.
        if (!self || attempt != m_attempt)
            co_return;
        m_connecting = false;
        qCWarning(lcDatabaseStream).noquote()
            << "stream of" << m_path << "has no token:" << error.what();
        // The next attempt, started by the retry timer, will demand a new token and not settle for
        // a cached one.
        m_retryWithRefresh = true;
        reconnectLater();
        co_return;
    }
    if (!self || attempt != m_attempt)
        co_return;
    m_connecting = false;
    if (m_ended)
        co_return;
    open(m_client.urlOf(m_path, token), 0);
}

void DatabaseStream::open(const QUrl& url, int hop) {
    // The old reply goes first, so that only one connection feeds the cache. Resetting the parser
    // keeps a half-received line of the old connection from being joined to the first bytes of the
    // new one.
    dropReply();
    m_parser.reset();
    QNetworkRequest request(url);
    // Redirects come back to onMetaData, which checks the target and counts the hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("accept", "text/event-stream");
    request.setRawHeader("cache-control", "no-cache");
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, hop] { onMetaData(hop); });
    connect(reply, &QNetworkReply::readyRead, this, &DatabaseStream::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &DatabaseStream::onFinished);
    // The silence limit already runs while waiting for the headers, so a server that accepts the
    // connection but never answers also leads to a reconnect.
    m_idle->start(m_client.options().streamIdleMs);
}

void DatabaseStream::dropReply() {
    m_live = false;
    if (m_idle)
        m_idle->stop();
    if (QNetworkReply* reply = m_reply.data()) {
        // The order matters: abort() can emit finished at once, and with the signal still
        // connected onFinished would run and schedule a reconnect that the caller did not ask for.
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void DatabaseStream::onMetaData(int hop) {
    QNetworkReply* reply = m_reply.data();
    if (!reply)
        return;
    const int status = statusOf(reply);
    if (isStreamRedirect(status)) {
        const QUrl target =
            DatabaseTransport::redirectTarget(reply->url(), reply->rawHeader("location"));
        // `hop` counts the redirects already followed, so with a limit of 5 the hops 0 to 4 may go
        // on and a sixth redirect is refused.
        if (target.isValid() && hop < DatabaseTransport::kMaxRedirects) {
            open(target, hop + 1);
            return;
        }
        qCWarning(lcDatabaseStream).noquote() << "stream of" << m_path << "redirect refused";
        dropReply();
        reconnectLater();
        return;
    }
    // Only the body of a 200 is parsed as events. Any other answer stays unread until onFinished
    // logs its beginning, and a 401 additionally makes the retry ask for a fresh token.
    m_live = status == 200;
    if (status == 401)
        m_retryWithRefresh = true;
}

void DatabaseStream::onReadyRead() {
    QNetworkReply* reply = m_reply.data();
    if (!reply || !m_live)
        return;
    // Arriving bytes of any kind restart the silence limit, so keep-alive events are enough to
    // hold an otherwise quiet stream open.
    m_idle->start(m_client.options().streamIdleMs);
    std::vector<StreamEvent> events;
    try {
        events = m_parser.feed(reply->readAll());
    } catch (const std::exception& error) {
        qCWarning(lcDatabaseStream).noquote() << "stream of" << m_path << error.what();
        reconnectNow(false);
        return;
    }
    // Handling an event may destroy the stream or replace its reply, for example on
    // "auth_revoked". The remaining events of this batch belong to the old connection and are then
    // dropped.
    QPointer<DatabaseStream> self(this);
    for (const auto& event : events) {
        handle(event);
        if (!self || m_reply != reply)
            return;
    }
}

void DatabaseStream::onFinished() {
    QNetworkReply* reply = m_reply.data();
    if (!reply)
        return;
    const int status = statusOf(reply);
    // A lost connection or the end of a live stream is routine and logged as information; a
    // refusal is a warning with up to 200 bytes of the answer. Both are retried after the backoff
    // delay.
    if (status == 0 || m_live)
        qCInfo(lcDatabaseStream).noquote()
            << "stream of" << m_path
            << "closed:" << (status ? QString::number(status) : QStringLiteral("no answer"))
            << int(reply->error());
    else
        qCWarning(lcDatabaseStream).noquote()
            << "stream of" << m_path << "refused:" << status << reply->readAll().left(200);
    dropReply();
    reconnectLater();
}

void DatabaseStream::reconnectLater() {
    if (m_ended)
        return;
    m_retry->start(m_backoff.next());
}

// Skips the backoff delay. The pending retry is stopped so that it cannot start a second
// connection beside this one.
void DatabaseStream::reconnectNow(bool forceRefresh) {
    dropReply();
    m_retry->stop();
    if (m_ended)
        return;
    detach(connectWithToken(forceRefresh), "database stream");
}

void DatabaseStream::handle(const StreamEvent& event) {
    if (event.event == "put" || event.event == "patch") {
        apply(event.event, event.data);
    } else if (event.event == "cancel") {
        cancelled(QString::fromUtf8(event.data));
    } else if (event.event == "auth_revoked") {
        qCInfo(lcDatabaseStream).noquote()
            << "stream of" << m_path << "lost its credential; refreshing";
        reconnectNow(true);
    }
    // "keep-alive" and anything unknown: the link is alive, nothing changed.
}

// Reads the path and data of one event, writes them to the cache and passes the result on. A
// message without "data" leaves the payload null, which a put treats as a deletion.
void DatabaseStream::apply(const QByteArray& event, const QByteArray& data) {
    std::vector<std::string> path;
    Json payload;
    try {
        const ParsedJson message = ParsedJson::parseBytes(data);
        const JsonNode root = message.root();
        const auto where = root.isObject() ? root.find("path") : std::nullopt;
        if (!where || !where->isText())
            throw std::runtime_error("no path");
        path = database_path::segments(std::string(where->text()));
        // The cache keeps trees of its own: only the data becomes one.
        if (const auto value = root.find("data"))
            payload = value->toJson();
    } catch (const std::exception& error) {
        // The cache can no longer be trusted: start again from a fresh value.
        qCWarning(lcDatabaseStream).noquote()
            << "stream of" << m_path << "sent an unreadable" << event << "event:" << error.what();
        reconnectNow(false);
        return;
    }
    // Must be read before the cache is written: it tells the first snapshot, which primes all the
    // listeners, from later events, including the snapshot after a reconnect, which are delivered
    // as differences.
    const bool hadSnapshot = m_cache.hasSnapshot();
    const auto changes =
        event == "put" ? m_cache.put(path, std::move(payload)) : m_cache.patch(path, payload);
    // The delay starts over only once an event has been applied. A server that answers 200 and
    // then closes without data keeps the delay growing.
    m_backoff.reset();
    if (hadSnapshot) {
        deliver(changes);
    } else if (m_cache.hasSnapshot()) {
        QPointer<DatabaseStream> self(this);
        // Iterates over a copy, since a callback may add or remove listeners and so change
        // m_order.
        const QList<quint64> ids = m_order;
        for (quint64 id : ids) {
            prime(id);
            if (!self)
                return;
        }
    }
}

void DatabaseStream::prime(quint64 id) {
    auto it = m_listeners.find(id);
    if (it == m_listeners.end() || it->primed)
        return;
    // Set before the first callback, so that a queued call from addListener and one from apply
    // cannot both report the children.
    it->primed = true;
    // A copy is needed because a callback may remove its own entry, which would destroy the
    // function being run.
    const ChildListener listener = it->listener;
    const auto stillListening = [this, id] {
        return m_listeners.contains(id);
    };
    if (listener.added && !m_cache.children().empty()) {
        // In LastChild mode only the last entry in the cache's order is reported as added;
        // otherwise the children are reported one by one, stopping as soon as the listener is
        // removed.
        if (listener.mode == ChildListener::Mode::LastChild) {
            const auto& [key, value] = *std::prev(m_cache.children().end());
            const QString name = QString::fromStdString(key);
            const Json copy = value;
            if (!guarded([&] { listener.added(name, copy); }))
                return;
        } else {
            // The cache does not change under the callbacks: only the stream's own events
            // change it, and they wait for the event loop.
            for (const auto& [key, value] : m_cache.children()) {
                if (!stillListening())
                    return;
                const QString name = QString::fromStdString(key);
                if (!guarded([&] { listener.added(name, value); }))
                    return;
            }
        }
    }
    // Runs even when the location holds no children, so a listener learns that the initial state
    // is complete and empty.
    if (listener.ready && stillListening())
        guarded([&] { listener.ready(); });
}

// Hands one change to the listeners in the order they were added before moving to the next change.
// Entries are looked up again for each call, so a listener removed by an earlier callback gets
// nothing more.
void DatabaseStream::deliver(const std::vector<ChildChange>& changes) {
    for (const ChildChange& change : changes) {
        const QString key = QString::fromStdString(change.key);
        const QList<quint64> ids = m_order;
        for (quint64 id : ids) {
            const auto it = m_listeners.constFind(id);
            if (it == m_listeners.cend() || !it->primed)
                continue;
            // A listener with changedMembers gets the changed members along with the whole child,
            // and its `changed` callback is then not called. When the cache could not name the
            // members, `changed` is used.
            if (change.members && it->listener.changedMembers) {
                const auto callback = it->listener.changedMembers;
                if (!guarded([&] { callback(key, change.value, *change.members); }))
                    return;
                continue;
            }
            const ChildListener::ChildCallback callback =
                change.kind == ChildChange::Kind::Added     ? it->listener.added
                : change.kind == ChildChange::Kind::Changed ? it->listener.changed
                                                            : it->listener.removed;
            if (callback && !guarded([&] { callback(key, change.value); }))
                return;
        }
    }
}

void DatabaseStream::cancelled(const QString& reason) {
    qCWarning(lcDatabaseStream).noquote() << "stream of" << m_path << "cancelled:" << reason;
    // Marking the stream ended before the callbacks run makes start and the reconnect functions do
    // nothing if a callback reaches them.
    m_ended = true;
    dropReply();
    m_retry->stop();
    const QList<quint64> ids = m_order;
    for (quint64 id : ids) {
        const auto it = m_listeners.constFind(id);
        if (it == m_listeners.cend() || !it->listener.cancelled)
            continue;
        const auto callback = it->listener.cancelled;
        if (!guarded([&] { callback(reason); }))
            return;
    }
}

bool DatabaseStream::guarded(const std::function<void()>& body) {
    // Taken before the body runs, because afterwards `this` may be gone and only the QPointer can
    // tell.
    QPointer<DatabaseStream> self(this);
    try {
        body();
    } catch (...) {
        CrashGuard::report(std::current_exception(), "database listener");
    }
    return !self.isNull();
}
