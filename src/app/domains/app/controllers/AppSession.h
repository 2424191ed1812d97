#pragma once

class AppData;
class EventBus;

// What the live store needs of the signed-in state: the operator's data, the application
// event bus, and the sign-out. AppController implements it; tests use a small fake.
class AppSession {
public:
    virtual ~AppSession() = default;

    // The signed-in operator's data; nullptr while nobody is signed in.
    virtual const AppData* appData() const = 0;
    virtual EventBus& eventBus() = 0;
    // Starts the sign-out and returns at once; the caller never waits for it.
    virtual void logout() = 0;
};
