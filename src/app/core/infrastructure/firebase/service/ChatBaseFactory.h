#pragma once

#include <memory>

#include "core/Export.h"

class AppSession;
class DbService;
class TimeSource;

// Chooses, at sign-in, the realtime backend of the account: the chat server's socket when the
// account uses the local base, the realtime database otherwise. What it creates is not yet
// initialised; the caller runs its init() and registers it under "db".
class PARLORA_APP_EXPORT ChatBaseFactory final {
public:
    explicit ChatBaseFactory(bool useLocalBase);

    std::unique_ptr<DbService> createBase(AppSession& session, TimeSource& time) const;

    bool useLocalBase() const { return m_useLocalBase; }

private:
    bool m_useLocalBase;
};
