#include "core/infrastructure/firebase/service/ChatBaseFactory.h"

#include "core/infrastructure/firebase/service/ChatServerService.h"

ChatBaseFactory::ChatBaseFactory(bool useLocalBase) : m_useLocalBase(useLocalBase) {}

std::unique_ptr<DbService> ChatBaseFactory::createBase(AppSession& session,
                                                       TimeSource& time) const {
    if (m_useLocalBase)
        return std::make_unique<ChatServerService>(session, time);
    throw BackendUnavailableError(
        "the realtime database backend is not available in this build; this account needs it");
}
