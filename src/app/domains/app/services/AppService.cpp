/*
 * Sign-in, sign-out and record-change events start and stop one keep-alive run. A sign-in takes
 * the operator's record from the store, and later updates are compared with the copy held here, so
 * that a change of its online state drives the run. Each run has a number, which the starting
 * coroutine checks again after its await. The look-ups read the controller's client set-up afresh
 * on each call and answer false or nothing without one.
 */
#include "domains/app/services/AppService.h"

#include <QLoggingCategory>

#include "core/async/Detach.h"
#include "core/crash/CrashGuard.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/platform/KeepAwake.h"
#include "core/registry/Registry.h"
#include "core/time/TimeSource.h"
#include "domains/app/controllers/AppController.h"
#include "domains/auth/events/UserAuthEvent.h"
#include "domains/auth/events/UserLogoutEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "domains/user/resources/UserRepository.h"

namespace {

Q_LOGGING_CATEGORY(lcKeepAlive, "parlora.presence.keepalive", QtInfoMsg)

}  // namespace

AppService::AppService(TimeSource& time, KeepAwake* keepAwake, QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_keepAwake(keepAwake)
    , m_app(AppController::to())
    , m_events(AppController::to()->eventBus()) {
    // With the copy gone, record updates arriving after the sign-out are ignored until a sign-in
    // sets it again.
    m_events.on<UserLogoutEvent>([this](const UserLogoutEvent&) {
        _stopUpdateStatus();
        m_currentUser.reset();
    });
    m_events.on<UserAuthEvent>([this](const UserAuthEvent& event) { _userAuthEvent(event.user); });
    m_events.on<ChatUserUpdatedEvent>(
        [this](const ChatUserUpdatedEvent& event) { _userUpdatedEvent(event.user); });
}

AppService::~AppService() {
    _stopUpdateStatus();
}

AppService* AppService::to() {
    return Registry::instance().find<AppService>();
}

bool AppService::widgetIsEnabled(qint64 widgetId) const {
    const auto* client = m_app ? m_app->client() : nullptr;
    if (!client)
        return false;
    const auto* widget = client->chatWidgets().find(widgetId);
    // An unknown widget and an enabled value other than 1 both give false.
    return widget && widget->isEnabled() == 1;
}

bool AppService::integrationIsEnabled(qint64 widgetId) const {
    const auto* client = m_app ? m_app->client() : nullptr;
    return client && client->chatWidgetIdsWithIntegrations().contains(widgetId);
}

std::optional<api::ChatWidgetSettings> AppService::getWidgetSettings(qint64 widgetId) const {
    const auto* client = m_app ? m_app->client() : nullptr;
    if (!client)
        return std::nullopt;
    const auto* settings = client->chatWidgetSettings().find(widgetId);
    return settings ? std::optional(*settings) : std::nullopt;
}

void AppService::_userAuthEvent(const api::User& user) {
    // The store has to be registered before this event fires: without it, or without a key, no
    // record is held and later updates start nothing.
    auto* store = Registry::instance().find<DbService>(DbService::kRegistryTag);
    m_currentUser = store && user.key() ? store->getUser(*user.key()) : std::nullopt;
    if (m_currentUser && m_currentUser->online())
        detach(_startUpdateStatus(), "AppService._startUpdateStatus");
}

void AppService::_userUpdatedEvent(const fire::User& user) {
    if (!m_currentUser || m_currentUser->key() != user.key())
        return;
    qCInfo(lcKeepAlive) << "_userUpdatedEvent";
    // The old copy is compared before it is replaced below; online to online changes only the
    // copy.
    if (user.online() != m_currentUser->online()) {
        if (user.online())
            detach(_startUpdateStatus(), "AppService._startUpdateStatus");
        else
            _stopUpdateStatus();
    }
    m_currentUser = user;
}

QCoro::Task<> AppService::_startUpdateStatus() {
    const AppData* data = m_app ? m_app->appData() : nullptr;
    if (m_keepingAlive || !data || data->user().realOnline() != 1)
        co_return;
    // Set before the await, so a second start during the first request returns at the check above.
    m_keepingAlive = true;
    // If this start takes run 1, a stop moves the number to 2 and a new start to 3; the first,
    // resuming with 1, gives up although the keep-alive is on again.
    const quint64 run = ++m_keepAliveRun;
    if (m_keepAwake)
        m_keepAwake->enable();

    // The service may be destroyed during the await, so this pointer is tested before any member
    // is read.
    QPointer<AppService> self(this);
    co_await _updateStatus();
    if (!self || run != m_keepAliveRun)
        co_return;  // stopped while the first request was under way

    m_statusTimer = m_time.createTimer(this);
    connect(m_statusTimer.get(), &AbstractTimer::timeout, this, [this] {
        qCInfo(lcKeepAlive) << " Timer.periodic";
        detach(_updateStatus(), "AppService._updateStatus");
    });
    m_statusTimer->start(kStatusPeriodMs);
}

void AppService::_stopUpdateStatus() {
    qCInfo(lcKeepAlive) << "_stopUpdateStatus";
    // Leaving here when nothing runs pairs each release of the keep-awake lock with a start.
    if (!m_keepingAlive)
        return;
    m_keepingAlive = false;
    ++m_keepAliveRun;
    if (m_keepAwake)
        m_keepAwake->disable();
    m_statusTimer.reset();
}

QCoro::Task<> AppService::_updateStatus() {
    const AppData* data = m_app ? m_app->appData() : nullptr;
    if (!data || !data->user().key())
        co_return;
    const api::User& user = data->user();
    // A failed request is not retried before the next tick; its answer is not examined, so an
    // answer the reader rejects must not end the keep-alive either.
    try {
        // The repository outlives the request: the request's coroutine refers to it.
        UserRepository repository;
        auto request = repository.setOnline(*user.key(), user.serviceId(), user.accountId());
        co_await request;
    } catch (...) {
        qCWarning(lcKeepAlive).noquote()
            << "Keep-alive answer not read:" << CrashGuard::describe(std::current_exception());
    }
}
