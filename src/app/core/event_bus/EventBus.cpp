#include "core/event_bus/EventBus.h"

#include <QScopeGuard>
#include <QTimerEvent>

#include <algorithm>
#include <iterator>

#include "core/crash/CrashGuard.h"

EventBus::Subscription::Handle::~Handle() {
    cancel();
}

void EventBus::Subscription::Handle::cancel() {
    if (auto alive = listener.lock())
        alive->active = false;
    listener.reset();
}

void EventBus::Subscription::cancel() {
    if (m_handle)
        m_handle->cancel();
    m_handle.reset();
}

bool EventBus::Subscription::isActive() const {
    if (!m_handle)
        return false;
    auto alive = m_handle->listener.lock();
    return alive && alive->active;
}

EventBus::EventBus(QObject* parent) : QObject(parent) {}

EventBus::~EventBus() {
    // Subscriptions may outlive the bus; their listeners are owned here and simply expire.
    for (auto& [type, listeners] : m_listeners)
        if (listeners)
            for (const auto& listener : *listeners) listener->active = false;
}

EventBus::Subscription EventBus::subscribe(const std::type_info& type,
                                           std::function<void(const void*)> call) {
    auto& current = slotOf(type);
    auto listeners = std::make_shared<Listeners>();
    if (current)
        std::copy_if(current->cbegin(), current->cend(), std::back_inserter(*listeners),
                     [](const auto& listener) { return listener->active; });
    auto listener = std::make_shared<Listener>(Listener{std::move(call), true});
    listeners->push_back(listener);
    current = std::move(listeners);
    auto handle = std::make_shared<Subscription::Handle>();
    handle->listener = listener;
    return Subscription(std::move(handle));
}

EventBus::ListenerSlot& EventBus::slotOf(const std::type_info& type) {
    if (const auto known = m_slots.find(&type); known != m_slots.end())
        return *known->second;
    // Slots are never removed, so their addresses hold for the life of the bus.
    ListenerSlot& slot = m_listeners[std::type_index(type)];
    m_slots.emplace(&type, &slot);
    return slot;
}

std::shared_ptr<const EventBus::Listeners> EventBus::listenersOf(const std::type_info& type) {
    const ListenerSlot& slot = slotOf(type);
    if (!slot)
        return nullptr;
    const bool anyActive = std::any_of(slot->cbegin(), slot->cend(),
                                       [](const auto& listener) { return listener->active; });
    return anyActive ? slot : nullptr;
}

int EventBus::pendingCount() const {
    return static_cast<int>(m_queuedEvents);
}

void EventBus::enqueue(Pending pending) {
    m_queuedEvents += static_cast<qsizetype>(pending.count);
    m_queue.push_back(std::move(pending));
    if (!m_delivery.isActive())
        m_delivery.start(0, this);
}

void EventBus::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_delivery.timerId())
        return QObject::timerEvent(event);
    // A turn without events ends the stream, and a handler that spins the event loop gets no
    // delivery inside its own: what it fires comes after it has returned.
    if (m_queue.empty() || m_delivering)
        return m_delivery.stop();
    deliver();
}

void EventBus::deliver() {
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });
    // Events fired by handlers during this round are appended and delivered in the same round,
    // still after the handler that fired them has returned. The rest of a run stays at the
    // front of the queue while one of its events is delivered.
    while (!m_queue.empty()) {
        Pending& front = m_queue.front();
        const void* event = front.first;
        std::shared_ptr<const void> owner;
        std::shared_ptr<const Listeners> listeners;
        if (front.count == 1) {
            owner = std::move(front.owner);
            listeners = std::move(front.listeners);
            m_queue.pop_front();
        } else {
            owner = front.owner;
            listeners = front.listeners;
            front.first = static_cast<const char*>(front.first) + front.stride;
            --front.count;
        }
        --m_queuedEvents;
        for (const auto& listener : *listeners) {
            if (!listener->active)
                continue;
            CrashGuard::run("event bus", [&] { listener->call(event); });
        }
    }
}
