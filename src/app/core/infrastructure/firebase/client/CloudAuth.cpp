/*
 * Exchanges a custom token for an ID token and a refresh token, then hands out the ID token and
 * renews it when it is due. Sign-in and refresh both post through the shared transport and suspend
 * until the answer comes. On resuming they first check that the object still exists, then compare
 * m_generation with the value they noted before, so an answer that arrives after a sign-out or a
 * newer sign-in changes no token. While a refresh runs, other callers of idToken wait for it and
 * read its outcome from m_refreshFailed.
 */
#include "core/infrastructure/firebase/client/CloudAuth.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/infrastructure/firebase/client/DatabaseError.h"
#include "core/infrastructure/firebase/client/DatabaseTransport.h"
#include "core/time/TimeSource.h"
#include "core/util/records/Json.h"

Q_LOGGING_CATEGORY(lcCloudAuth, "parlora.database.auth")

namespace {

// Parses without exceptions and turns an unreadable body into null, so an HTML error page, for
// example, gives empty fields in the helpers below instead of a throw.
Json readJsonBody(const RawAnswer& answer) {
    Json body = Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(),
                            nullptr, false);
    return body.is_discarded() ? Json() : body;
}

// A body that is no object, a missing key and a value that is no string all give an empty text, so
// callers need only test isEmpty().
QString textField(const Json& body, const char* key) {
    const auto it = body.is_object() ? body.find(key) : body.end();
    return body.is_object() && it != body.end() && it->is_string()
               ? QString::fromStdString(it->get<std::string>())
               : QString();
}

// The error code of a refused call ({"error": {"message": "INVALID_CUSTOM_TOKEN"}}).
QString errorCode(const Json& body) {
    // Takes the error as an object with a message or as a plain string; anything else gives an
    // empty code.
    if (body.is_object() && body.contains("error")) {
        const Json& error = body["error"];
        if (error.is_object())
            return textField(error, "message");
        if (error.is_string())
            return QString::fromStdString(error.get<std::string>());
    }
    return {};
}

// "3600" (a text, as both endpoints send it) or a number, in seconds.
qint64 expiresInMs(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key))
        return 3600 * 1000;
    const Json& value = body[key];
    bool ok = false;
    const qint64 seconds =
        value.is_number_integer()
            ? value.get<qint64>()
            : (value.is_string() ? QString::fromStdString(value.get<std::string>()).toLongLong(&ok)
                                 : 0);
    if (value.is_number_integer())
        ok = true;
    return ok && seconds > 0 ? seconds * 1000 : 3600 * 1000;
}

// The key is percent-encoded first, so a "&" in it becomes "%26" and cannot start another
// parameter. StrictMode then takes the text as already encoded. Any query the address had is
// replaced.
QUrl withKey(QUrl url, const QString& apiKey) {
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey)),
                 QUrl::StrictMode);
    return url;
}

}  // namespace

CloudAuthEndpoints CloudAuthEndpoints::forEmulatorHost(const QString& hostAndPort) {
    if (hostAndPort.isEmpty())
        return {QUrl(QStringLiteral("https://identitytoolkit.googleapis.com/v1")),
                QUrl(QStringLiteral("https://securetoken.googleapis.com/v1"))};
    const QString base = QStringLiteral("http://") + hostAndPort;
    return {QUrl(base + QStringLiteral("/identitytoolkit.googleapis.com/v1")),
            QUrl(base + QStringLiteral("/securetoken.googleapis.com/v1"))};
}

CloudAuth::CloudAuth(QString apiKey, CloudAuthEndpoints endpoints, DatabaseTransport& transport,
                     TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_apiKey(std::move(apiKey))
    , m_endpoints(std::move(endpoints))
    , m_transport(transport)
    , m_time(time) {}

void CloudAuth::signOut() {
    m_idToken.clear();
    m_refreshToken.clear();
    m_expiresAtMs = 0;
    // Marks requests still under way as outdated; clearing the tokens alone would let a late
    // answer put them back.
    ++m_generation;
}

QCoro::Task<> CloudAuth::signInWithCustomToken(QString customToken) {
    QPointer<CloudAuth> self(this);
    // Runs before the generation is noted, so this sign-in owns the new number. Of two overlapping
    // sign-ins the later one wins: if the first noted 5, the second moves the count to 6 and the
    // first throws when its answer comes.
    signOut();
    const quint64 generation = m_generation;
    Json request = Json::object();
    request["token"] = customToken.toStdString();
    request["returnSecureToken"] = true;
    QUrl url = m_endpoints.identity;
    url.setPath(url.path() + QStringLiteral("/accounts:signInWithCustomToken"));
    url = withKey(url, m_apiKey);
    QByteArray body = QByteArray::fromStdString(request.dump());
    DatabaseTransport::Headers headers{{"content-type", "application/json"}};
    const RawAnswer answer = co_await m_transport.send("POST", url, std::move(body), headers);
    // The self check must stand first, because m_generation cannot be read once the object is
    // gone.
    if (!self || generation != m_generation)
        throw DatabaseError(DatabaseError::Kind::Auth, 0, "sign-in superseded");
    const Json reply = readJsonBody(answer);
    if (!answer.isSuccess()) {
        const QString code = errorCode(reply);
        qCWarning(lcCloudAuth).noquote()
            << "custom-token sign-in refused:" << answer.status << code;
        throw DatabaseError(DatabaseError::Kind::Auth, answer.status,
                            "custom-token sign-in refused: " + std::to_string(answer.status) +
                                (code.isEmpty() ? "" : " " + code.toStdString()));
    }
    const QString idToken = textField(reply, "idToken");
    const QString refreshToken = textField(reply, "refreshToken");
    // Both tokens are checked before either is stored, so a partial answer leaves the client
    // signed out.
    if (idToken.isEmpty() || refreshToken.isEmpty())
        throw DatabaseError(DatabaseError::Kind::Malformed, answer.status,
                            "custom-token sign-in: the answer holds no tokens");
    m_idToken = idToken;
    m_refreshToken = refreshToken;
    m_expiresAtMs = m_time.nowMs() + expiresInMs(reply, "expiresIn");
    qCInfo(lcCloudAuth) << "signed in with the custom token";
}

QCoro::Task<QString> CloudAuth::idToken(bool forceRefresh) {
    QPointer<CloudAuth> self(this);
    if (!isSignedIn())
        co_return QString();
    // With a life of 3600 s the token is due from 3300 s after its arrival, five minutes before it
    // expires.
    const bool due = m_time.nowMs() >= m_expiresAtMs - kRefreshMarginMs;
    // A running refresh is awaited even when the held token is not yet due, since it may have been
    // forced because the database refused that token.
    if (forceRefresh || due || m_refreshing) {
        if (m_refreshing) {
            auto waiting = m_refreshWaiters.wait();
            co_await waiting;
        } else {
            // A QCoro task starts at once, so m_refreshing is already set when this caller
            // suspends, and later callers join the wait list instead of sending a second refresh.
            auto work = refresh();
            co_await work;
        }
        if (!self)
            co_return QString();
        if (m_refreshFailed)
            throw DatabaseError(DatabaseError::Kind::Auth, 0, "token refresh failed");
    }
    // A copy: GCC 12 moves from a member named in co_return.
    QString token = m_idToken;
    co_return token;
}

// Does not throw on a DatabaseError but records the outcome in m_refreshFailed for the caller and
// the waiters. A failed refresh keeps the old tokens, so the client stays signed in and a later
// call that needs a refresh tries again.
QCoro::Task<> CloudAuth::refresh() {
    QPointer<CloudAuth> self(this);
    const quint64 generation = m_generation;
    m_refreshing = true;
    m_refreshFailed = false;
    QUrl url = m_endpoints.secureToken;
    url.setPath(url.path() + QStringLiteral("/token"));
    url = withKey(url, m_apiKey);
    // Percent-encoded because the token travels in a form body, where a bare "+" or "&" would
    // change its meaning.
    QByteArray body =
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_refreshToken);
    DatabaseTransport::Headers headers{{"content-type", "application/x-www-form-urlencoded"}};
    bool ok = false;
    try {
        const RawAnswer answer = co_await m_transport.send("POST", url, std::move(body), headers);
        if (!self)
            co_return;
        const Json reply = readJsonBody(answer);
        if (generation != m_generation) {
            // Signed out or in again meanwhile: this answer belongs to nobody.
        } else if (!answer.isSuccess()) {
            qCWarning(lcCloudAuth).noquote()
                << "token refresh refused:" << answer.status << errorCode(reply);
        } else if (textField(reply, "id_token").isEmpty()) {
            qCWarning(lcCloudAuth) << "token refresh: the answer holds no token";
        } else {
            m_idToken = textField(reply, "id_token");
            // The answer may leave the refresh token out; the old one then stays in use.
            if (!textField(reply, "refresh_token").isEmpty())
                m_refreshToken = textField(reply, "refresh_token");
            m_expiresAtMs = m_time.nowMs() + expiresInMs(reply, "expires_in");
            ++m_refreshes;
            ok = true;
        }
    } catch (const DatabaseError& error) {
        // The transport can also fail after this object is gone, so the members below must not be
        // touched unchecked.
        if (!self)
            co_return;
        qCWarning(lcCloudAuth) << "token refresh failed:" << error.what();
    }
    // Both flags are settled before the waiters are released, because each waiter reads
    // m_refreshFailed when it resumes.
    m_refreshing = false;
    m_refreshFailed = !ok;
    m_refreshWaiters.releaseAll(this);
}
