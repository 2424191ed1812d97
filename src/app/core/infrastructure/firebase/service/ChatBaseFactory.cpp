/*
 * Turns the flag given at construction into one of two DbService implementations, each built on
 * the caller's session and time source and handed over as a unique_ptr.
 */
#include "core/infrastructure/firebase/service/ChatBaseFactory.h"

#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/firebase/service/FireDbService.h"

ChatBaseFactory::ChatBaseFactory(bool useLocalBase) : m_useLocalBase(useLocalBase) {}

std::unique_ptr<DbService> ChatBaseFactory::createBase(AppSession& session,
                                                       TimeSource& time) const {
    if (m_useLocalBase)
        return std::make_unique<ChatServerService>(session, time);
    return std::make_unique<FireDbService>(session, time);
}
