#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/chat/models/ChatWidgetSettings.h"

class AbstractTimer;
class AppController;
class KeepAwake;
class TimeSource;
namespace api {
class User;
}

// Keeps the signed-in operator marked online at the chat server: a keep-alive request at once
// and then every 10 s while the operator's own realtime record says online and the operator
// may be online at all ("real_online" 1), with the keep-awake lock held meanwhile. Also
// answers look-ups over the account's client set-up.
//
// At most one keep-alive runs. A stop (the own record going offline, a sign-out) while the
// first request is still under way ends that start: it makes no timer afterwards.
class PARLORA_APP_EXPORT AppService : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by AppController")

public:
    static constexpr int kStatusPeriodMs = 10'000;

    // Subscribes on the bus of the registered AppController, which must exist. `keepAwake`
    // may be null (no such plug-in).
    AppService(TimeSource& time, KeepAwake* keepAwake, QObject* parent = nullptr);
    ~AppService() override;

    static AppService* to();

    Q_INVOKABLE bool widgetIsEnabled(qint64 widgetId) const;
    bool integrationIsEnabled(qint64 widgetId) const;
    std::optional<api::ChatWidgetSettings> getWidgetSettings(qint64 widgetId) const;

    // Whether the keep-alive is on (its first request under way, or its timer running).
    bool isKeepingAlive() const { return m_keepingAlive; }

private:
    void _userAuthEvent(const api::User& user);
    void _userUpdatedEvent(const fire::User& user);
    QCoro::Task<> _startUpdateStatus();
    void _stopUpdateStatus();
    QCoro::Task<> _updateStatus();

    TimeSource& m_time;
    QPointer<KeepAwake> m_keepAwake;
    QPointer<AppController> m_app;
    EventStorage m_events;
    std::unique_ptr<AbstractTimer> m_statusTimer;
    std::optional<fire::User> m_currentUser;
    bool m_keepingAlive = false;
    // Moves on at every start and stop, so a start that was stopped while it waited gives up.
    quint64 m_keepAliveRun = 0;
};
