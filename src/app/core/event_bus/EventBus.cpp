#include "core/event_bus/EventBus.h"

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
        for (const auto& listener : *listeners) listener->active = false;
}

EventBus::Subscription EventBus::subscribe(std::type_index type,
                                           std::function<void(const void*)> call) {
    auto& current = m_listeners[type];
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

std::shared_ptr<const EventBus::Listeners> EventBus::listenersOf(std::type_index type) const {
    const auto it = m_listeners.find(type);
    if (it == m_listeners.end())
        return nullptr;
    const auto& listeners = *it->second;
    const bool anyActive = std::any_of(listeners.cbegin(), listeners.cend(),
                                       [](const auto& listener) { return listener->active; });
    return anyActive ? it->second : nullptr;
}

void EventBus::enqueue(std::shared_ptr<const Listeners> listeners,
                       std::shared_ptr<const void> event) {
    m_queue.push_back(Pending{std::move(event), std::move(listeners)});
    if (!m_delivery.isActive())
        m_delivery.start(0, this);
}

void EventBus::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_delivery.timerId())
        return QObject::timerEvent(event);
    deliver();
}

void EventBus::deliver() {
    m_delivery.stop();
    // Events fired by handlers during this round are appended and delivered in the same round,
    // still after the handler that fired them has returned.
    while (!m_queue.empty()) {
        Pending pending = std::move(m_queue.front());
        m_queue.pop_front();
        for (const auto& listener : *pending.listeners) {
            if (!listener->active)
                continue;
            CrashGuard::run("event bus", [&] { listener->call(pending.event.get()); });
        }
    }
}
