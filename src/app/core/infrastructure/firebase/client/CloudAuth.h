#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "core/Export.h"
#include "core/infrastructure/firebase/client/WaitList.h"

class DatabaseTransport;
class TimeSource;

// Where the sign-in and token endpoints are. The platform's addresses unless an emulator host
// ("host:port") is configured, which then serves both over plain HTTP under the same paths, as
// the platform's own emulators do.
struct PARLORA_APP_EXPORT CloudAuthEndpoints {
    QUrl identity;
    QUrl secureToken;

    static CloudAuthEndpoints forEmulatorHost(const QString& hostAndPort);
};

// The database's authentication: signs in with a custom token that the service hands out,
// keeps the ID token that every database call carries, and refreshes it with the refresh
// token before it expires or when the database says that it was revoked. Tokens stay in
// memory and are never logged.
class PARLORA_APP_EXPORT CloudAuth final : public QObject {
    Q_OBJECT

public:
    CloudAuth(QString apiKey, CloudAuthEndpoints endpoints, DatabaseTransport& transport,
              TimeSource& time, QObject* parent = nullptr);

    // Exchanges `customToken` for an ID and a refresh token. Throws DatabaseError (Auth, or
    // Network without an answer) when that fails; the previous sign-in is then forgotten.
    QCoro::Task<> signInWithCustomToken(QString customToken);
    // The ID token for the next call: refreshed first when it expires within a margin, or
    // always with `forceRefresh`. Concurrent callers share one refresh. Empty when not signed
    // in. Throws DatabaseError when a needed refresh fails.
    QCoro::Task<QString> idToken(bool forceRefresh = false);
    void signOut();

    bool isSignedIn() const { return !m_refreshToken.isEmpty(); }
    // How many times the tokens were exchanged; for tests and the stand-in's checks.
    int refreshCount() const { return m_refreshes; }

    // A token closer than this to its expiry is refreshed before use.
    static constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

private:
    QCoro::Task<> refresh();

    QString m_apiKey;
    CloudAuthEndpoints m_endpoints;
    DatabaseTransport& m_transport;
    TimeSource& m_time;
    QString m_idToken;
    QString m_refreshToken;
    qint64 m_expiresAtMs = 0;
    bool m_refreshing = false;
    WaitList m_refreshWaiters;
    bool m_refreshFailed = false;
    quint64 m_generation = 0;
    int m_refreshes = 0;
};
