#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"

class CredentialStore;

// Keeps the operator's access token: in the REST client for the requests, and in the system's
// credential store for the next start. Decides at start between the splash and the sign-in
// screen, and hands a fresh token to AppController, which loads the operator.
//
// Without a usable credential store the token lives only in memory: the sign-in works for this
// session and the operator signs in again at the next start.
class PARLORA_APP_EXPORT AuthController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AuthController is created by the registry")

public:
    static constexpr const char* kTokenKey = "token";

    // `store` may be null (no credential store at all); it must outlive the controller.
    explicit AuthController(CredentialStore* store, QObject* parent = nullptr);

    // The registry's instance, or nullptr.
    static AuthController* to();

    // "/splash" and the sign-in with the stored token, or "/login" when there is none.
    QCoro::Task<> init();
    // Shows the splash, keeps the token and loads the operator.
    QCoro::Task<> loggedIn(QString token);
    // Gives the token to the REST client at once and writes it to the store in the background.
    void saveToken(const QString& token);
    // Removes the stored token in the background; the REST client keeps its own.
    void clearToken();

private:
    void warnUnavailable(const QString& message);

    CredentialStore* m_store;
    bool m_warnedUnavailable = false;
};
