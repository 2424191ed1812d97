#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "screens_desktop/auth/ServiceListModel.h"

class KeyValueStore;

// The sign-in screen's controller, one per visit of "/login": the two fields, the error line,
// the version line and the services to choose from when the account has several.
class PARLORA_APP_EXPORT LoginController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LoginController is created with the sign-in route")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(ServiceListModel* services READ services CONSTANT)

public:
    static constexpr const char* kLastLoginEmailKey = "last_login_email";

    // `store` is the application's key-value store; may be null.
    explicit LoginController(KeyValueStore* store, QObject* parent = nullptr);

    // Fills the version line and the last e-mail.
    void onInit() override;

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString errorText() const { return m_errorText; }
    QString versionText() const { return m_versionText; }
    ServiceListModel* services() { return &m_services; }

    // The sign-in button and Enter in either field.
    Q_INVOKABLE void loginBtn();
    // A card of the service chooser.
    Q_INVOKABLE void loginService(qint64 serviceId);

    // Signs in with the fields as typed, and the chosen service when there is one. Shows the
    // modal loader meanwhile and closes it on every path; every outcome but a sign-in leaves a
    // message on screen.
    QCoro::Task<> login(std::optional<qint64> serviceId = std::nullopt);

    void checkLastLoginData();
    void saveLastLoginEmail();

signals:
    void emailChanged();
    void passwordChanged();
    void errorTextChanged();
    void versionTextChanged();

private:
    void setErrorText(const QString& text);
    // Every failure but wrong credentials: what went wrong, and to try again later.
    void showFailure(const QString& what);
    void loggedIn(const QString& token);

    KeyValueStore* m_store;
    QString m_email;
    QString m_password;
    QString m_errorText;
    QString m_versionText;
    ServiceListModel m_services;
};
