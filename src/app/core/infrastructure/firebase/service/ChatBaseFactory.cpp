#include "core/infrastructure/firebase/service/ChatBaseFactory.h"

#include "core/infrastructure/firebase/service/DbService.h"

ChatBaseFactory::ChatBaseFactory(bool useLocalBase) : m_useLocalBase(useLocalBase) {}

std::unique_ptr<DbService> ChatBaseFactory::createBase(AppSession&, TimeSource&) const {
    if (m_useLocalBase)
        throw BackendUnavailableError("the chat-server backend is not available in this build");
    throw BackendUnavailableError(
        "the realtime database backend is not available in this build; this account needs it");
}
