#pragma once

#include <QObject>
#include <QQmlEngine>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"

// The application's last lifecycle state. Readers treat `Resumed` as "the application is
// active": on the desktop that is while one of its windows has the focus.
class PARLORA_APP_EXPORT LifeCycleController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the application")
    Q_PROPERTY(State lifecycleState READ lifecycleState NOTIFY lifecycleStateChanged)

public:
    enum class State { Detached, Resumed, Inactive, Hidden, Paused };
    Q_ENUM(State)

    explicit LifeCycleController(QObject* parent = nullptr);

    State lifecycleState() const { return m_state; }
    bool isResumed() const { return m_state == State::Resumed; }

    void onInit() override;

    // A lifecycle change reported by the platform.
    void setLifecycleState(State state);
    static State fromApplicationState(Qt::ApplicationState state);

signals:
    void lifecycleStateChanged();

private:
    State m_state = State::Detached;
};
