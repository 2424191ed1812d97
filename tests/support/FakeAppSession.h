#pragma once

#include <functional>
#include <memory>

#include "core/event_bus/EventBus.h"
#include "domains/app/controllers/AppSession.h"

// The signed-in state as the live store sees it: a bus, the operator's data (none until set)
// and a sign-out that only counts its calls and runs `onLogout`.
class FakeAppSession final : public AppSession {
public:
    const AppData* appData() const override { return data.get(); }
    EventBus& eventBus() override { return bus; }
    void logout() override {
        ++logouts;
        if (onLogout)
            onLogout();
    }

    EventBus bus;
    std::shared_ptr<const AppData> data;
    int logouts = 0;
    std::function<void()> onLogout;
};
