/*
 * Sets up the HTTP client with two hooks: one adds the current token to outgoing requests, the
 * other watches failed answers for a 401. Both share the token state that setToken() and
 * markSignedOut() change.
 */
#include "core/http/ApiProvider.h"

#include <QLoggingCategory>

#include <stdexcept>

#include "core/registry/Registry.h"

Q_LOGGING_CATEGORY(lcApi, "parlora.api")

namespace {

// Trailing slashes go first, so a base ending in "/v1//" becomes "/v1/api" and not "/v1///api".
QUrl withApiPrefix(const QUrl& base) {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/')) text.chop(1);
    return QUrl(text + QStringLiteral("/api"), QUrl::StrictMode);
}

}  // namespace

ApiProvider::ApiProvider(const QUrl& restBaseAddress, HttpClientOptions options, QObject* parent)
    : QObject(parent) {
    options.baseUrl = withApiPrefix(restBaseAddress);
    // The bearer token must never travel to another origin.
    options.redirectPolicy = QNetworkRequest::SameOriginRedirectPolicy;
    m_client = new HttpClient(std::move(options), this);
    // The token is read at each send, so a new one applies without setting the hook again. Before
    // the first setToken() no header is added.
    m_client->setBeforeSend([this](QNetworkRequest& request) {
        if (m_token)
            request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    });
    m_client->setOnFailedAnswer([this](const HttpAnswer& answer) { onFailedAnswer(answer); });
}

ApiProvider::~ApiProvider() = default;

ApiProvider* ApiProvider::registerIn(Registry& registry, const QUrl& restBaseAddress) {
    return registry.findOrCreate<ApiProvider>([&] { return new ApiProvider(restBaseAddress); }, {},
                                              true);
}

ApiProvider& ApiProvider::registered() {
    auto* provider = Registry::instance().find<ApiProvider>();
    if (!provider)
        throw std::logic_error("ApiProvider is not registered");
    return *provider;
}

void ApiProvider::setToken(const QString& token) {
    m_token = token;
    m_unauthorizedArmed = true;
}

void ApiProvider::markSignedOut() {
    m_unauthorizedArmed = false;
}

void ApiProvider::onFailedAnswer(const HttpAnswer& answer) {
    if (answer.status != 401 || !m_unauthorizedArmed)
        return;
    // Disarmed before the signal, so a 401 that arrives while its slots run cannot emit it a
    // second time.
    m_unauthorizedArmed = false;
    qCInfo(lcApi) << "the service answered 401: signing out";
    emit unauthorized();
}
