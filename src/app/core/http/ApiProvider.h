#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

#include "core/Export.h"
#include "core/http/HttpClient.h"

class Registry;

// The one client of the REST API. It holds the signed-in operator's bearer token, puts it on
// every request as it goes out, and reports the first 401 answer of a session through
// unauthorized(), the application's cue to sign out.
//
// The 401 reaction is armed by setToken() (a sign-in, or the token restored at start) and
// disarmed by the first 401 that fires it or by markSignedOut(); until the next setToken(),
// further 401 answers (the push-token removal of the sign-out itself, requests still under
// way) start nothing.
class PARLORA_APP_EXPORT ApiProvider final : public QObject {
    Q_OBJECT

public:
    // `restBaseAddress` is the service's address without the "/api" prefix, which this adds.
    // `options.baseUrl` is ignored; the remaining options (time-outs, clock) are kept.
    explicit ApiProvider(const QUrl& restBaseAddress, HttpClientOptions options = {},
                         QObject* parent = nullptr);
    ~ApiProvider() override;

    // Registers the application's instance permanently (keep-first) and returns it.
    static ApiProvider* registerIn(Registry& registry, const QUrl& restBaseAddress);
    // The registered instance; throws std::logic_error when there is none.
    static ApiProvider& registered();

    // Absent until the first sign-in.
    const std::optional<QString>& token() const { return m_token; }
    // Stores the token for every later request and arms the 401 reaction.
    void setToken(const QString& token);
    // The session has ended (or is ending): 401 answers start nothing until the next token.
    void markSignedOut();
    bool isUnauthorizedArmed() const { return m_unauthorizedArmed; }

    // The REST base address with "/api", for addresses built outside the client (exports).
    QUrl apiBaseAddress() const { return m_client->options().baseUrl; }
    HttpClient& client() { return *m_client; }

signals:
    void unauthorized();

private:
    void onFailedAnswer(const HttpAnswer& answer);

    HttpClient* m_client;
    std::optional<QString> m_token;
    bool m_unauthorizedArmed = false;
};
