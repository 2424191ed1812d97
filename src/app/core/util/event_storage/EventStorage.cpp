/*
 * Cancels the held subscriptions before forgetting them, both on request and at destruction.
 */
#include "core/util/event_storage/EventStorage.h"

EventStorage::EventStorage(EventBus& eventBus) : m_eventBus(&eventBus) {}

EventStorage::~EventStorage() {
    offAll();
}

void EventStorage::offAll() {
    for (auto& [type, subscription] : m_subscriptions) subscription.cancel();
    m_subscriptions.clear();
}
