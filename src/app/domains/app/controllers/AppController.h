#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/event_bus/EventBus.h"
#include "core/registry/RegistryHooks.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/app/models/PushMessage.h"
#include "domains/chat/models/responses/ChatClientResponse.h"

class AbstractTimer;
class AuthController;
class StartupRetry;
class DbService;
class PushMessaging;
class TimeSource;

// The application-wide controller of the signed-in state. It owns the application event bus
// on which every component signals every other, holds the signed-in operator's data and the
// account's client set-up, carries out the second half of every sign-in (load the operator,
// start the realtime engine, register for pushes, open the workspace) and the whole sign-out,
// and follows pushes that ask to open the application.
//
// Sign-in and sign-out interleave at every await. Each sign-in and each sign-out starts a new
// session epoch; a sign-in that finds the epoch moved on after an await gives up, tears down
// what it made itself, and neither navigates nor announces the sign-in.
class PARLORA_APP_EXPORT AppController : public QObject, public RegistryHooks, public AppSession {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppController is created by the registry")

public:
    // Makes a new, not yet initialised realtime backend for the account's "use_local_base".
    using BackendFactory = std::function<std::unique_ptr<DbService>(bool useLocalBase)>;

    // Looks AuthController up in the registry, so that must be registered first.
    explicit AppController(TimeSource& time, QObject* parent = nullptr);
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // The registered controller, or nullptr before it is registered (and after it is removed).
    static AppController* to();

    // Connects the REST client's sign-out hook and the crash reporter's user.
    void onInit() override;

    // Created with the controller and never replaced.
    EventBus& eventBus() override { return m_eventBus; }

    // The signed-in operator's data; nullptr while nobody is signed in.
    const AppData* appData() const override { return m_appData ? &*m_appData : nullptr; }
    // The account's client set-up from the last successful load; nullptr when there is none.
    const api::ChatClientResponse* client() const { return m_client ? &*m_client : nullptr; }
    bool hasPushMessage() const { return m_pushMessage.has_value(); }
    // What the splash shows and offers while the sign-in cannot reach the service.
    StartupRetry* startupRetry() const { return m_startupRetry; }

    // Tests replace the backend factory; the default is ChatBaseFactory.
    void setBackendFactory(BackendFactory factory) { m_backendFactory = std::move(factory); }

    // Registers the application-wide services, then starts AuthController without waiting.
    QCoro::Task<> init();
    // Loads the signed-in operator and opens the workspace. An unusable answer goes to the
    // sign-in with a message; no answer keeps the splash, which says so and tries again.
    QCoro::Task<> getMe();
    // Loads the account's client set-up; a failure leaves the previous one.
    QCoro::Task<> getClient();
    // Starts the realtime engine, sets up pushes and navigates.
    QCoro::Task<> iniApp();
    // Creates, initialises and registers the realtime engine under "db".
    QCoro::Task<> initFb(QString token);

    // Starts the sign-out; callers never wait for it.
    Q_INVOKABLE void logout() override;
    // The sign-out itself. A call while one is under way joins it (several 401 answers at once
    // end in one sign-out).
    QCoro::Task<> logoutTask();

    // Push handling.
    QCoro::Task<> _checkPush();
    void _fromPush(const QVariantMap& data);
    void openPageFromPush();
    QCoro::Task<> _saveFCMToken();
    QCoro::Task<> _deleteFCMToken();

signals:
    void appDataChanged();

private:
    bool stale(quint64 epoch) const { return epoch != m_epoch; }
    // To the sign-in, with a message: the operator's data could not be used.
    void failSignIn();
    // Ends the start of a store that a newer sign-in or a sign-out has made pointless (it may
    // be waiting for its link for good).
    void abandonStartingBase();
    QCoro::Task<> logoutSteps();
    QCoro::Task<> ensureCloudApps();
    PushMessaging* pushMessaging() const;
    void removeRegisteredBase(DbService* expected);
    void cancelPushTimers();

    TimeSource& m_time;
    EventBus m_eventBus;
    QPointer<AuthController> m_authController;
    bool m_pushInitialized = false;
    std::optional<AppData> m_appData;
    std::optional<api::ChatClientResponse> m_client;
    std::optional<PushMessage> m_pushMessage;

    BackendFactory m_backendFactory;
    quint64 m_epoch = 0;
    bool m_loggingOut = false;
    bool m_cloudCoreStarted = false;
    // The store registered under "db" by the sign-in of epoch m_baseEpoch.
    QPointer<DbService> m_base;
    // The store whose init() is under way.
    QPointer<DbService> m_starting;
    quint64 m_baseEpoch = 0;
    QList<QPointer<AbstractTimer>> m_pushTimers;
    StartupRetry* m_startupRetry;
};
