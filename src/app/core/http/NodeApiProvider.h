#pragma once

#include <QObject>
#include <QUrl>

#include "core/Export.h"
#include "core/http/HttpClient.h"

// The client of the chat server's HTTP side: no token, no reaction to 401.
class PARLORA_APP_EXPORT NodeApiProvider final : public QObject {
    Q_OBJECT

public:
    // `options.baseUrl` is the chat server's address (no path prefix).
    explicit NodeApiProvider(HttpClientOptions options, QObject* parent = nullptr);
    ~NodeApiProvider() override;

    // The registered instance, made and registered on first use with the chat server's
    // address from the configuration.
    static NodeApiProvider& obtain();

    HttpClient& client() { return *m_client; }

private:
    HttpClient* m_client;
};
