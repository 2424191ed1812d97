/*
 * Forwards sign-ins and joined chats from the event bus to the analytics client. init() has to
 * finish activation before the handlers exist, so constructing the service alone reports nothing.
 * The client is held in a QPointer and tested again in each handler.
 */
#include "domains/app/services/MetricaService.h"

#include <QLoggingCategory>

#include "core/config/AppConfig.h"
#include "core/crash/CrashGuard.h"
#include "core/platform/AnalyticsClient.h"
#include "domains/app/controllers/AppController.h"
#include "domains/auth/events/UserAuthEvent.h"
#include "domains/chat/events/ChatJoinedEvent.h"

namespace {

Q_LOGGING_CATEGORY(lcMetrica, "parlora.analytics", QtInfoMsg)

}  // namespace

MetricaService::MetricaService(AnalyticsClient* client, QObject* parent)
    : QObject(parent), m_client(client), m_events(AppController::to()->eventBus()) {}

MetricaService::~MetricaService() = default;

QCoro::Task<> MetricaService::init() {
    const QString key = AppConfig::current().analyticsKey();
    if (!m_client || key.isEmpty()) {
        qCInfo(lcMetrica) << "Analytics not configured: nothing is reported";
        co_return;
    }
    // The service may be destroyed while activation is awaited, so this guard is tested before any
    // member is touched again.
    QPointer<MetricaService> self(this);
    try {
        auto activation = m_client->activate(key);
        co_await activation;
    } catch (...) {
        // A failed activation is reported and ends here, leaving the service without
        // subscriptions.
        CrashGuard::report(std::current_exception(), "MetricaService.init");
        co_return;
    }
    if (!self || !m_client)
        co_return;
    // Subscribed only after activation, so these handlers never use a client that failed to
    // activate.
    m_events.on<UserAuthEvent>([this](const UserAuthEvent& event) { onUserAuth(event); });
    m_events.on<ChatJoinedEvent>([this](const ChatJoinedEvent&) {
        if (m_client)
            m_client->reportEvent(kChatJoinedEvent);
    });
}

void MetricaService::onUserAuth(const UserAuthEvent& event) {
    if (!m_client)
        return;
    using Attribute = AnalyticsClient::Attribute;
    m_client->setProfileId(QString::number(event.user.id()));
    m_client->reportProfile({
        Attribute{Attribute::Kind::Text, QStringLiteral("Компания"), event.service.name()},
        Attribute{Attribute::Kind::Text, QStringLiteral("ФИО"), event.user.nameFull()},
        Attribute{Attribute::Kind::Name, {}, event.user.email()},
    });
    m_client->reportEvent(kSignInEvent);
}
