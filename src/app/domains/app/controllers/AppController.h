#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>

#include "core/Export.h"
#include "core/event_bus/EventBus.h"
#include "core/registry/RegistryHooks.h"
#include "domains/app/controllers/AppSession.h"

class AppData;

// The application-wide controller of the signed-in state. It owns the application event bus
// on which every component signals every other, and holds the signed-in operator's data.
// Registered permanently in the registry; everything else reaches it through to().
class PARLORA_APP_EXPORT AppController : public QObject, public RegistryHooks, public AppSession {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppController is created by the registry")

public:
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // The registered controller, or nullptr before it is registered (and after it is removed).
    static AppController* to();

    // Created with the controller and never replaced.
    EventBus& eventBus() override { return m_eventBus; }

    // The signed-in operator's data; nullptr while nobody is signed in.
    const AppData* appData() const override { return m_appData.get(); }

    // Starts the sign-out; callers never wait for it.
    Q_INVOKABLE void logout() override;

signals:
    void appDataChanged();

private:
    EventBus m_eventBus;
    std::shared_ptr<const AppData> m_appData;
};
