#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/event_storage/EventStorage.h"

class AnalyticsClient;
struct UserAuthEvent;

// Reports the sign-in and every joined chat to the usage-analytics service. Without a
// configured key, or when the client cannot be activated, it reports nothing at all.
class PARLORA_APP_EXPORT MetricaService : public QObject, public RegistryHooks {
    Q_OBJECT

public:
    static inline const QString kSignInEvent = QStringLiteral("Вход в приложение");
    static inline const QString kChatJoinedEvent = QStringLiteral("Подключение к чату");

    // Subscribes on the bus of the registered AppController, which must exist. `client` may
    // be null (no such plug-in).
    explicit MetricaService(AnalyticsClient* client, QObject* parent = nullptr);
    ~MetricaService() override;

    // Activates the client with the configured key, then subscribes.
    QCoro::Task<> init();

private:
    void onUserAuth(const UserAuthEvent& event);

    QPointer<AnalyticsClient> m_client;
    EventStorage m_events;
};
