#pragma once

#include <functional>
#include <memory>

#include "core/event_bus/EventBus.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"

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

    // Signs in the operator `key` (user id 1) with nothing else in the account.
    void signIn(const QString& key) {
        api::User::Data user;
        user.id = 1;
        user.key = key;
        AppData::Data account;
        account.user = api::User(std::move(user));
        data = std::make_shared<const AppData>(std::move(account));
    }

    EventBus bus;
    std::shared_ptr<const AppData> data;
    int logouts = 0;
    std::function<void()> onLogout;
};
