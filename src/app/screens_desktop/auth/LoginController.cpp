/*
 * Signs an operator in with the e-mail and password of the form. The first attempt names no
 * service; its answer carries either a token, which goes to AuthController, or a list of services
 * that fills the chooser, whose cards start the same coroutine again with a service id. Each
 * attempt reads both fields when it starts, so they must still hold the credentials when a card is
 * tapped. The e-mail is stored only once a token has come, and onInit puts it back in the field.
 */
#include "screens_desktop/auth/LoginController.h"

#include <QPointer>

#include "core/async/Detach.h"
#include "core/language/LocaleKeys.h"
#include "core/platform/AppPackageInfo.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/feedback/Feedback.h"
#include "domains/auth/controllers/AuthController.h"
#include "domains/auth/resources/AuthRepository.h"

LoginController::LoginController(KeyValueStore* store, QObject* parent)
    : QObject(parent), m_store(store), m_services(this) {}

void LoginController::onInit() {
    // Without the plugin registry or the package plugin the version line stays empty. Version
    // 1.2.0 with build number 45 reads "1.2.0 (45)".
    auto* plugins = Registry::instance().find<PluginRegistry>();
    if (auto* package = plugins ? plugins->get<AppPackageInfo>() : nullptr) {
        m_versionText = package->version() + u' ' + u'(' + package->buildNumber() + u')';
        emit versionTextChanged();
    }
    checkLastLoginData();
}

void LoginController::setEmail(const QString& email) {
    // An unchanged value emits nothing, so a field bound both ways does not keep notifying itself.
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void LoginController::setPassword(const QString& password) {
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
}

void LoginController::setErrorText(const QString& text) {
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void LoginController::loginBtn() {
    detach(login(), "LoginController.login");
}

void LoginController::loginService(qint64 serviceId) {
    detach(login(serviceId), "LoginController.loginService");
}

QCoro::Task<> LoginController::login(std::optional<qint64> serviceId) {
    // Closed when this returns or throws, whatever the answer was.
    auto* feedback = Feedback::instance();
    const LoaderHandle loader = feedback ? feedback->screenLoader() : LoaderHandle();

    // The previous attempt's message goes before the wait, so it does not stand under the loader.
    setErrorText({});
    // Leaving the route removes this controller even while the request is under way; after the
    // wait no member may be touched until this pointer is checked.
    QPointer<LoginController> self(this);
    auto signingIn = AuthRepository().signIn(m_email, m_password, serviceId);
    const auto response = co_await signingIn;
    if (!self)
        co_return;

    switch (response.status) {
        case Status::EntityError:
            setErrorText(LocaleKeys::errorLoginPass());
            co_return;
        case Status::Success:
            // The data is one of several types, and get_if gives null for another one, so a list
            // of services falls through to the next test. An empty list counts as no answer to go
            // on with.
            if (const auto* token =
                    response.data ? std::get_if<QString>(&*response.data) : nullptr) {
                loggedIn(*token);
                co_return;
            }
            if (const auto* services =
                    response.data ? std::get_if<QList<api::Service>>(&*response.data) : nullptr;
                services && !services->isEmpty()) {
                QList<ServiceListModel::Row> rows;
                for (const api::Service& service : *services)
                    rows.append({service.id(), service.name()});
                // From here on the model has rows, which makes showFailure add a toast to the
                // error line.
                m_services.append(rows);
                co_return;
            }
            // No token and nothing to choose from: nothing the operator could go on with.
            showFailure(LocaleKeys::error());
            co_return;
        case Status::Error:
            showFailure(LocaleKeys::error());
            co_return;
        case Status::ConnectivityError:
            showFailure(response.certificateRejected ? LocaleKeys::errorCertificate()
                                                     : LocaleKeys::errorNoAnswer());
            co_return;
    }
}

void LoginController::showFailure(const QString& what) {
    // The form shows the line under its fields; the chooser has none, so a toast says it there.
    setErrorText(what + QStringLiteral(". ") + LocaleKeys::tryLater());
    if (m_services.rowCount() > 0) {
        if (auto* feedback = Feedback::instance())
            feedback->dToastError(what, LocaleKeys::tryLater());
    }
}

void LoginController::loggedIn(const QString& token) {
    if (auto* auth = AuthController::to())
        detach(auth->loggedIn(token), "AuthController.loggedIn");
    saveLastLoginEmail();
}

void LoginController::checkLastLoginData() {
    if (!m_store)
        return;
    const QVariant last = m_store->value(QString::fromLatin1(kLastLoginEmailKey));
    // A value of another type, or an invalid one, leaves the field as it is instead of being
    // converted.
    if (last.typeId() == QMetaType::QString)
        setEmail(last.toString());
}

void LoginController::saveLastLoginEmail() {
    if (m_store)
        m_store->setValue(QString::fromLatin1(kLastLoginEmailKey), m_email);
}
