#include "domains/app/controllers/AppController.h"

#include "core/registry/Registry.h"
#include "domains/auth/events/UserLogoutEvent.h"

AppController::AppController(QObject* parent) : QObject(parent) {}

AppController::~AppController() = default;

AppController* AppController::to() {
    // Looked up on every call: a cached pointer would outlive a forced removal.
    return Registry::instance().find<AppController>();
}

void AppController::logout() {
    if (m_appData)
        m_eventBus.fire(UserLogoutEvent{});
    m_appData.reset();
    emit appDataChanged();
}
