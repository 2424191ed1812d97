/*
 * Restores the stored token at start and routes to the splash or the sign-in screen. init() reads
 * the token and passes it to loggedIn(), which calls saveToken() before AppController::getMe(), so
 * the REST client already has the token when the operator is loaded. Store writes and removals run
 * detached, and their failures are reported through warnUnavailable().
 */
#include "domains/auth/controllers/AuthController.h"

#include <QDebug>

#include "core/app_routes/Navigator.h"
#include "core/async/Detach.h"
#include "core/http/ApiProvider.h"
#include "core/platform/CredentialStore.h"
#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"

AuthController::AuthController(CredentialStore* store, QObject* parent)
    : QObject(parent), m_store(store) {}

AuthController* AuthController::to() {
    return Registry::instance().find<AuthController>();
}

QCoro::Task<> AuthController::init() {
    const QString key = QString::fromLatin1(kTokenKey);
    CredentialStore::Result stored;
    if (m_store)
        stored = co_await m_store->read(key);
    else
        stored.message = QStringLiteral("no credential store on this system");

    if (stored.status == CredentialStore::Status::Unavailable)
        warnUnavailable(stored.message);
    // A failed read and an empty token both end at the sign-in screen.
    if (!stored.ok() || stored.value.isEmpty()) {
        Navigator::to().offAllNamed(QStringLiteral("/login"));
        co_return;
    }
    detach(loggedIn(stored.value), "AuthController.loggedIn");
}

QCoro::Task<> AuthController::loggedIn(QString token) {
    Navigator::to().offAllNamedUnlessCurrent(QStringLiteral("/splash"));
    saveToken(token);
    if (auto* app = AppController::to())
        co_await app->getMe();
}

void AuthController::saveToken(const QString& token) {
    // Set before the store is looked at, so the session works even when the token cannot be saved.
    ApiProvider::registered().setToken(token);
    if (!m_store) {
        warnUnavailable(QStringLiteral("no credential store on this system"));
        return;
    }
    // The lambda takes parameters instead of captures: parameters are copied into the coroutine
    // frame, while captures would die with the temporary lambda at the end of this statement.
    detach(
        [](QPointer<AuthController> self, CredentialStore* store, QString token) -> QCoro::Task<> {
            const auto written = co_await store->write(QString::fromLatin1(kTokenKey), token);
            if (!written.ok() && self)
                self->warnUnavailable(written.message);
        }(this, m_store, token),
        "AuthController.saveToken");
}

void AuthController::clearToken() {
    if (!m_store)
        return;
    detach(
        [](QPointer<AuthController> self, CredentialStore* store) -> QCoro::Task<> {
            const auto removed = co_await store->remove(QString::fromLatin1(kTokenKey));
            if (!removed.ok() && self)
                self->warnUnavailable(removed.message);
        }(this, m_store),
        "AuthController.clearToken");
}

void AuthController::warnUnavailable(const QString& message) {
    // Warns once per controller, however many store calls fail.
    if (m_warnedUnavailable)
        return;
    m_warnedUnavailable = true;
    qWarning().noquote() << "The credential store is unavailable (" + message +
                                "); the sign-in lasts for this session only.";
}
