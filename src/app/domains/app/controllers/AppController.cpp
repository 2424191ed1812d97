/*
 * Carries out sign-in and sign-out as coroutines that share one epoch counter. getMe() raises the
 * epoch and loads the operator, then goes through getClient() and iniApp(), which starts the store
 * in initFb() and handles pushes in _checkPush() before it navigates. These steps keep a copy of
 * the epoch and compare it once an await returns, so a newer sign-in or a sign-out makes them give
 * up. logoutTask() raises the same epoch, and logoutSteps() then undoes what the sign-in built.
 * StartupRetry feeds back into this flow by calling getMe() or logout().
 */
#include "domains/app/controllers/AppController.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/app_routes/Navigator.h"
#include "core/async/Detach.h"
#include "core/config/AppConfig.h"
#include "core/crash/CrashGuard.h"
#include "core/crash/SentryCrashReporter.h"
#include "core/http/ApiProvider.h"
#include "core/infrastructure/firebase/client/CloudApp.h"
#include "core/infrastructure/firebase/service/ChatBaseFactory.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/infrastructure/firebase/service/LinkStatusNotice.h"
#include "core/infrastructure/socketio/SocketIoError.h"
#include "core/language/LocaleKeys.h"
#include "core/platform/AnalyticsClient.h"
#include "core/platform/KeepAwake.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/PushMessaging.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"
#include "domains/app/controllers/StartupRetry.h"
#include "domains/app/services/AppService.h"
#include "domains/app/services/DesktopService.h"
#include "domains/app/services/MetricaService.h"
#include "domains/auth/controllers/AuthController.h"
#include "domains/auth/events/UserAuthEvent.h"
#include "domains/auth/events/UserLogoutEvent.h"
#include "domains/auth/resources/AuthRepository.h"
#include "domains/chat/resources/ChatRepository.h"
#include "domains/fcm/resources/FcmRepository.h"

namespace {

const QString kCloudOptionsAsset = QStringLiteral(":/assets/files/firebase-config.json");
constexpr int kPushNavigationDelayMs = 1000;

}  // namespace

// The callbacks can hold a bare `this` because the StartupRetry is a child of this controller and
// is destroyed with it.
AppController::AppController(TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_authController(AuthController::to())
    , m_startupRetry(new StartupRetry(
          time, [this] { detach(getMe(), "AppController.getMe"); }, [this] { logout(); }, this)) {}

AppController::AppController(QObject* parent) : AppController(TimeSource::system(), parent) {}

AppController::~AppController() = default;

AppController* AppController::to() {
    // Looked up on every call: a cached pointer would outlive a forced removal.
    return Registry::instance().find<AppController>();
}

void AppController::onInit() {
    Navigator::to().setPagePropertiesProvider(
        QStringLiteral("/splash"),
        [retry = QPointer<StartupRetry>(m_startupRetry)](const RouteMatch&, const QVariant&) {
            return QVariantMap{{QStringLiteral("startup"), QVariant::fromValue(retry.data())}};
        });
    if (auto* api = Registry::instance().find<ApiProvider>())
        connect(api, &ApiProvider::unauthorized, this, &AppController::logout);
    if (auto* reporter =
            dynamic_cast<SentryCrashReporter*>(Registry::instance().find<CrashReporter>())) {
        // The user is looked up when the source is called, not when it is set, so the answer
        // follows sign-in and sign-out; without operator data it is nullopt.
        reporter->setUserSource(
            [self = QPointer<AppController>(this)]() -> std::optional<CrashUser> {
                if (!self || !self->m_appData)
                    return std::nullopt;
                const auto& user = self->m_appData->user();
                return CrashUser{QString::number(user.id()), user.email()};
            });
    }
}

QCoro::Task<> AppController::init() {
    auto& registry = Registry::instance();
    auto* plugins = registry.find<PluginRegistry>();
    QPointer<AppController> self(this);

    auto* metrica = registry.findOrCreate<MetricaService>(
        [plugins] {
            return new MetricaService(plugins ? plugins->get<AnalyticsClient>() : nullptr);
        },
        {}, true);
    auto metricaInit = metrica->init();
    co_await metricaInit;
    if (!self)
        co_return;
    registry.findOrCreate<AppService>(
        [this, plugins] {
            return new AppService(m_time, plugins ? plugins->get<KeepAwake>() : nullptr);
        },
        {}, true);
    registry.findOrCreate<DesktopService>(
        [this, plugins, &registry] {
            return new DesktopService(m_time, plugins, registry.find<KeyValueStore>());
        },
        {}, true);

    if (m_authController)
        detach(m_authController->init(), "AuthController.init");
    co_return;
}

QCoro::Task<> AppController::getMe() {
    // Raising the epoch makes any sign-in still under way stale. If one started as epoch 1 and
    // this call makes it 2, the first finds 1 != 2 after its await and stops.
    const quint64 epoch = ++m_epoch;
    abandonStartingBase();
    QPointer<AppController> self(this);

    auto asking = AuthRepository().getMe();
    const auto response = co_await asking;
    if (!self || stale(epoch))
        co_return;
    // Only a missing connection is worth repeating: noAnswer() schedules another getMe(), which
    // takes an epoch of its own. Any other failure, or a success without data, goes to the login
    // page below.
    if (response.status == Status::ConnectivityError) {
        // The splash stays, says why, and tries again by itself.
        m_startupRetry->noAnswer();
        co_return;
    }
    m_startupRetry->clear();
    if (response.status != Status::Success || !response.data) {
        failSignIn();
        co_return;
    }

    // Must be set before iniApp(), which reads the token and the account from m_appData without
    // testing it.
    m_appData = *response.data;
    emit appDataChanged();
    if (m_authController)
        m_authController->saveToken(m_appData->token());

    co_await getClient();
    if (!self || stale(epoch))
        co_return;
    // Carrying the exception out of the handler lets success and failure pass the same `self`
    // check before any member is read.
    std::exception_ptr failure;
    try {
        co_await iniApp();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        CrashGuard::report(failure, "AppController.iniApp");
        if (stale(epoch))
            co_return;
        // m_baseEpoch equals this epoch only if initFb() got as far as registering a store. After
        // an earlier failure, the registered store, if there is one, is not this sign-in's to
        // remove.
        if (m_baseEpoch == epoch)
            removeRegisteredBase(m_base);
        m_appData.reset();
        emit appDataChanged();
        // Rethrown only to choose by type: a SocketIoError keeps the splash and schedules a retry,
        // anything else leads to the login page.
        try {
            std::rethrow_exception(failure);
        } catch (const SocketIoError&) {
            // The live link went down while loading: the splash tries again.
            m_startupRetry->noAnswer();
        } catch (...) {
            failSignIn();
        }
        co_return;
    }
    // iniApp() also returns normally when it gave up on a newer epoch, so a missing exception does
    // not prove that this sign-in finished.
    if (stale(epoch)) {
        // A sign-in that replaced this one and then failed leaves this one's store behind.
        if (m_baseEpoch == epoch)
            removeRegisteredBase(m_base);
        co_return;
    }
    m_eventBus.fire(UserAuthEvent{m_appData->user(), m_appData->service()});
}

// Only ends the store's work. The suspended initFb() still owns the object through its unique_ptr
// and disposes of it when init() returns or throws.
void AppController::abandonStartingBase() {
    if (DbService* starting = m_starting.data()) {
        m_starting = nullptr;
        detach(starting->destroy(), "DbService.destroy");
    }
}

void AppController::failSignIn() {
    Navigator::to().offAllNamed(QStringLiteral("/login"));
    if (auto* feedback = Feedback::instance())
        feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
}

QCoro::Task<> AppController::getClient() {
    // Reads the epoch without raising it: this load belongs to the sign-in that getMe() started,
    // and raising it here would make that sign-in stale.
    const quint64 epoch = m_epoch;
    QPointer<AppController> self(this);
    try {
        const auto response = co_await ChatRepository().getClient();
        if (!self || stale(epoch))
            co_return;
        if (response.status == Status::Success && response.data)
            m_client = *response.data;
    } catch (...) {
        // An answer the reader rejects must not strand the operator on the splash: the
        // set-up stays unset and the sign-in goes on.
        CrashGuard::report(std::current_exception(), "AppController.getClient");
    }
}

QCoro::Task<> AppController::iniApp() {
    const quint64 epoch = m_epoch;
    QPointer<AppController> self(this);
    co_await initFb(m_appData->token());
    if (!self || stale(epoch))
        co_return;
    // Comes before the choice of page because it may fill m_pushMessage from the initial push, and
    // that decides between the chats and the push's page.
    co_await _checkPush();
    if (!self || stale(epoch))
        co_return;
    if (!m_pushMessage)
        Navigator::to().offAllNamed(QStringLiteral("/chats/my"));
    else
        openPageFromPush();
}

// The token is taken by value because a sign-out can reset m_appData, where it came from, while
// this coroutine is suspended.
QCoro::Task<> AppController::initFb(QString token) {
    const quint64 epoch = m_epoch;
    QPointer<AppController> self(this);

    co_await ensureCloudApps();
    if (!self || stale(epoch))
        co_return;

    const auto& account = m_appData->user().account();
    const bool useLocalBase = account && account->useLocalBase();
    std::unique_ptr<DbService> base = m_backendFactory
                                          ? m_backendFactory(useLocalBase)
                                          : ChatBaseFactory(useLocalBase).createBase(*this, m_time);
    // Follows the store without owning it: it turns null if the object is destroyed during init(),
    // and it tells below whether m_starting still means this store.
    QPointer<DbService> made = base.get();
    // Owned by the registry from here on, or handed to the event loop to delete.
    const auto discard = [](std::unique_ptr<DbService> unused) {
        if (!unused)
            return;
        detach(unused->destroy(), "DbService.destroy");
        unused.release()->deleteLater();
    };

    // While the store opens its link, the splash says when that link is down.
    const QMetaObject::Connection linkDown = connect(base.get(), &DbService::connectionLost,
                                                     m_startupRetry, &StartupRetry::waitingForLink);
    const QMetaObject::Connection linkUp =
        connect(base.get(), &DbService::connectionRestored, m_startupRetry, &StartupRetry::clear);
    // Published before the await so that abandonStartingBase() can reach a store whose init() is
    // still waiting for its link.
    m_starting = base.get();
    try {
        co_await base->init(token);
    } catch (...) {
        discard(std::move(base));
        throw;
    }
    // StartupRetry speaks for the splash only; left connected, a link lost later in the session
    // would set its "no connection" state again.
    disconnect(linkDown);
    disconnect(linkUp);
    // A newer sign-in may have put its own store here meanwhile, and clearing that one would leave
    // it out of reach of abandonStartingBase().
    if (self && m_starting == made)
        m_starting = nullptr;
    if (!self || stale(epoch) || !made) {
        discard(std::move(base));
        co_return;
    }

    // A store still held here belongs to a sign-in that this one replaced.
    if (Registry::instance().find<DbService>(DbService::kRegistryTag))
        removeRegisteredBase(nullptr);
    m_base = Registry::instance().put<DbService>(std::move(base), DbService::kRegistryTag);
    // Ties the registered store to this sign-in, so that getMe() can later tell whether the store
    // is its own to remove.
    m_baseEpoch = epoch;
    if (m_base)
        new LinkStatusNotice(*m_base, m_time);
}

QCoro::Task<> AppController::ensureCloudApps() {
    if (CloudApp::defaultApp())
        co_return;
    const AppConfig& config = AppConfig::current();
    const CloudOptions configured{config.cloudApiKey(), config.cloudProjectId(),
                                  config.cloudAppId(), config.cloudMessagingSenderId(),
                                  config.cloudDatabaseUrl()};
    if (!m_cloudCoreStarted) {
        // Set before the await, so a second sign-in that arrives meanwhile does not call
        // initializeCore() again.
        m_cloudCoreStarted = true;
        QPointer<AppController> self(this);
        try {
            if (auto* push = pushMessaging())
                co_await push->initializeCore(configured);
        } catch (...) {
            if (self)
                m_cloudCoreStarted = false;  // the next sign-in tries again
            throw;
        }
    }
    CloudApp::initializeApp(CloudApp::readOptions(kCloudOptionsAsset, configured));
}

PushMessaging* AppController::pushMessaging() const {
    auto* plugins = Registry::instance().find<PluginRegistry>();
    return plugins ? plugins->get<PushMessaging>() : nullptr;
}

QCoro::Task<> AppController::_checkPush() {
    // The connections made below last beyond a sign-out, so they are made once per controller. A
    // later sign-in only has to register the push token again, since logoutSteps() asks for its
    // removal.
    if (m_pushInitialized) {
        co_await _saveFCMToken();
        co_return;
    }
    PushMessaging* push = pushMessaging();
    m_pushInitialized = true;
    co_await _saveFCMToken();
    if (!push)
        co_return;
    QPointer<AppController> self(this);
    const auto initial = co_await push->initialMessage();
    if (!self)
        co_return;
    if (initial)
        _fromPush(*initial);
    connect(push, &PushMessaging::messageReceived, this,
            [](const QVariantMap&) { qInfo() << "onMessage"; });
    connect(push, &PushMessaging::messageOpened, this, [this](const QVariantMap& data) {
        qInfo() << "onMessageOpenedApp";
        _fromPush(data);
    });
}

void AppController::_fromPush(const QVariantMap& data) {
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson();
    auto message = PushMessage::fromPushData(nlohmann::ordered_json::parse(json.toStdString()));
    if (!message)
        return;
    // Stored before the call because openPageFromPush() does nothing without a message. Data that
    // gives no message returns above and leaves an earlier one in place.
    m_pushMessage = std::move(message);
    openPageFromPush();
}

void AppController::openPageFromPush() {
    if (!m_pushMessage)
        return;
    Navigator::to().offAllNamedUnlessCurrent(QStringLiteral("/splash"));
    auto timer = m_time.createTimer(this);
    timer->setSingleShot(true);
    // From here on no unique_ptr holds the timer: it is deleted by its own timeout handler or by
    // cancelPushTimers(), whichever comes first.
    AbstractTimer* raw = timer.release();
    connect(raw, &AbstractTimer::timeout, this, [this, raw] {
        m_pushTimers.removeAll(raw);
        // Deferred because the timer is still emitting the signal that runs this handler; deleting
        // it directly would destroy the sender in the middle of its emission.
        raw->deleteLater();
        Navigator::to().offAllNamed(QStringLiteral("/home"));
    });
    m_pushTimers.append(raw);
    raw->start(kPushNavigationDelayMs);
}

void AppController::cancelPushTimers() {
    for (const auto& timer : std::as_const(m_pushTimers)) {
        if (timer) {
            // Stopped first because deleteLater() waits for the event loop; a timeout in between
            // would open /home after the sign-out had gone to /login.
            timer->stop();
            timer->deleteLater();
        }
    }
    m_pushTimers.clear();
}

// Without a messaging plugin or a device token this ends quietly and the sign-in goes on, but an
// exception from either await reaches the caller.
QCoro::Task<> AppController::_saveFCMToken() {
    auto* push = pushMessaging();
    if (!push)
        co_return;
    const auto token = co_await push->deviceToken();
    if (token)
        co_await FcmRepository().createToken(*token);
}

QCoro::Task<> AppController::_deleteFCMToken() {
    auto* push = pushMessaging();
    if (!push)
        co_return;
    const auto token = co_await push->messagingToken();
    if (token)
        co_await FcmRepository().deleteToken(*token);
}

void AppController::logout() {
    detach(logoutTask(), "AppController.logout");
}

QCoro::Task<> AppController::logoutTask() {
    // A later call returns at once and does not wait for the sign-out under way. Of three 401
    // answers in a row, the first runs the steps and the other two end here.
    if (m_loggingOut)
        co_return;
    m_loggingOut = true;
    ++m_epoch;  // a sign-in still under way gives up at its next step
    QPointer<AppController> self(this);
    try {
        co_await logoutSteps();
    } catch (...) {
        // The flag has to fall on failure as well, or every later sign-out would return at the
        // check above.
        if (self)
            m_loggingOut = false;
        throw;
    }
    if (self)
        m_loggingOut = false;
}

QCoro::Task<> AppController::logoutSteps() {
    m_startupRetry->clear();
    // Done before the first await, so a store still waiting for its link is ended without waiting
    // for the push token request.
    abandonStartingBase();
    if (auto* api = Registry::instance().find<ApiProvider>())
        api->markSignedOut();
    QPointer<AppController> self(this);

    try {
        // Runs while the access token is still held, as clearToken() comes after it. A failure is
        // only logged, so the rest of the sign-out still takes place.
        co_await _deleteFCMToken();
    } catch (...) {
        qWarning().noquote() << "Sign-out: the push token was not removed:"
                             << CrashGuard::describe(std::current_exception());
    }
    if (!self)
        co_return;

    if (m_authController)
        m_authController->clearToken();
    cancelPushTimers();
    Navigator::to().offAllNamed(QStringLiteral("/login"));
    removeRegisteredBase(nullptr);

    // Fired only if an operator was loaded, and before the reset, so appData() still returns the
    // operator's data when the event goes out.
    if (m_appData)
        m_eventBus.fire(UserLogoutEvent{});
    m_appData.reset();
    m_client.reset();
    emit appDataChanged();
}

// Removes the registered store if it is `expected`, or whichever is registered when `expected` is
// null. Exceptions are logged and not passed on, so the caller's remaining steps still run.
void AppController::removeRegisteredBase(DbService* expected) {
    try {
        auto* base = Registry::instance().find<DbService>(DbService::kRegistryTag);
        if (!base || (expected && base != expected))
            return;
        m_base = nullptr;
        detach(base->destroy(), "DbService.destroy");
        Registry::instance().remove<DbService>(DbService::kRegistryTag, /*force=*/true);
    } catch (...) {
        qWarning().noquote() << "Sign-out: the live store was not torn down:"
                             << CrashGuard::describe(std::current_exception());
    }
}
