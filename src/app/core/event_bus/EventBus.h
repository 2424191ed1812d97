#pragma once

#include <QBasicTimer>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/Export.h"

// The application event bus: typed events, delivered on the UI thread after the firing
// operation has returned, in firing order. A handler subscribed when the event is fired
// receives it unless its subscription is cancelled before delivery.
class PARLORA_APP_EXPORT EventBus final : public QObject {
    Q_OBJECT

public:
    // Cancels its subscription when cancel() is called or when the last copy goes away.
    class Subscription {
    public:
        Subscription() = default;
        void cancel();
        bool isActive() const;

    private:
        friend class EventBus;
        struct Handle;
        explicit Subscription(std::shared_ptr<Handle> handle) : m_handle(std::move(handle)) {}
        std::shared_ptr<Handle> m_handle;
    };

    explicit EventBus(QObject* parent = nullptr);
    ~EventBus() override;

    template <class Event>
    Subscription on(std::function<void(const Event&)> handler) {
        return subscribe(typeid(Event), [handler = std::move(handler)](const void* event) {
            handler(*static_cast<const Event*>(event));
        });
    }

    template <class Event>
    void fire(Event event) {
        // Nothing is kept of an event that nobody listens to.
        if (auto listeners = listenersOf(typeid(Event))) {
            auto held = std::make_shared<const Event>(std::move(event));
            const void* first = held.get();
            enqueue(Pending{std::move(held), first, 1, sizeof(Event), std::move(listeners)});
        }
    }

    // Events of one type fired one after the other, as fire() fires each; they take one place
    // in the queue, so a bulk change (a reload's thousands of records) queues them at the cost
    // of one.
    template <class Event>
    void fireAll(std::vector<Event> events) {
        if (events.empty())
            return;
        if (auto listeners = listenersOf(typeid(Event))) {
            auto held = std::make_shared<const std::vector<Event>>(std::move(events));
            const void* first = held->data();
            const std::size_t count = held->size();
            enqueue(Pending{std::move(held), first, count, sizeof(Event), std::move(listeners)});
        }
    }

    // Number of events fired but not delivered yet.
    int pendingCount() const;

private:
    struct Listener {
        std::function<void(const void*)> call;
        bool active = true;
    };
    // The listeners of one type as they were at some moment: a subscription replaces the list
    // instead of changing it, so an event holds the list of its firing without a copy.
    using Listeners = std::vector<std::shared_ptr<Listener>>;
    // One event, or a run of events of one type laid out `stride` bytes apart, that `owner`
    // keeps alive until they are delivered.
    struct Pending {
        std::shared_ptr<const void> owner;
        const void* first = nullptr;
        std::size_t count = 0;
        std::size_t stride = 0;
        std::shared_ptr<const Listeners> listeners;
    };
    using ListenerSlot = std::shared_ptr<const Listeners>;

    Subscription subscribe(const std::type_info& type, std::function<void(const void*)> call);
    // The slot of `type`'s listeners, made empty on first use. A type's name is hashed once:
    // later lookups go by the address of its type_info, which is the same on every firing.
    ListenerSlot& slotOf(const std::type_info& type);
    // The listeners of `type` now; nothing when none is active.
    std::shared_ptr<const Listeners> listenersOf(const std::type_info& type);
    void enqueue(Pending pending);
    void deliver();
    void timerEvent(QTimerEvent* event) override;

    std::unordered_map<std::type_index, ListenerSlot> m_listeners;
    // The slots by type_info address. The same type may have more than one type_info (one per
    // shared object): each address leads to the one slot of its type in m_listeners.
    std::unordered_map<const std::type_info*, ListenerSlot*> m_slots;
    std::deque<Pending> m_queue;
    qsizetype m_queuedEvents = 0;
    // Runs the delivery on the event loop's next turn. A zero timer rather than a posted call:
    // it wakes no sleeping loop thread and takes no lock, which is most of the cost of an event
    // when a server sends many in a row. It stays armed for one more turn after a delivery, so
    // that a stream of events (one per turn) starts and stops it once instead of once each.
    QBasicTimer m_delivery;
    bool m_delivering = false;
};

struct EventBus::Subscription::Handle {
    std::weak_ptr<EventBus::Listener> listener;
    ~Handle();
    void cancel();
};
