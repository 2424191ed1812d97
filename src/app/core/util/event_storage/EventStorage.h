#pragma once

#include <QPointer>

#include <functional>
#include <typeindex>
#include <unordered_map>

#include "core/Export.h"
#include "core/event_bus/EventBus.h"

// The subscriptions of one subscriber on the application event bus, one per event type, so
// that they can all be cancelled together when the subscriber closes. After offAll() none of
// the handlers runs again, not even for events fired before but not delivered yet.
class PARLORA_APP_EXPORT EventStorage final {
public:
    explicit EventStorage(EventBus& eventBus);
    ~EventStorage();

    EventStorage(const EventStorage&) = delete;
    EventStorage& operator=(const EventStorage&) = delete;

    // Subscribes `handler` to every event of type Event fired from now on. A second handler
    // for the same type replaces the first one.
    template <class Event>
    void on(std::function<void(const Event&)> handler) {
        if (!m_eventBus)
            return;
        auto& slot = m_subscriptions[std::type_index(typeid(Event))];
        slot.cancel();
        slot = m_eventBus->on<Event>(std::move(handler));
    }

    void offAll();

    int size() const { return static_cast<int>(m_subscriptions.size()); }

private:
    QPointer<EventBus> m_eventBus;
    std::unordered_map<std::type_index, EventBus::Subscription> m_subscriptions;
};
