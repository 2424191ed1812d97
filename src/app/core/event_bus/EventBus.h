#pragma once

#include <QBasicTimer>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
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
        return subscribe(std::type_index(typeid(Event)),
                         [handler = std::move(handler)](const void* event) {
                             handler(*static_cast<const Event*>(event));
                         });
    }

    template <class Event>
    void fire(Event event) {
        // Nothing is kept of an event that nobody listens to.
        if (auto listeners = listenersOf(std::type_index(typeid(Event))))
            enqueue(std::move(listeners), std::make_shared<const Event>(std::move(event)));
    }

    // Number of events fired but not delivered yet.
    int pendingCount() const { return static_cast<int>(m_queue.size()); }

private:
    struct Listener {
        std::function<void(const void*)> call;
        bool active = true;
    };
    // The listeners of one type as they were at some moment: a subscription replaces the list
    // instead of changing it, so an event holds the list of its firing without a copy.
    using Listeners = std::vector<std::shared_ptr<Listener>>;
    struct Pending {
        std::shared_ptr<const void> event;
        std::shared_ptr<const Listeners> listeners;
    };

    Subscription subscribe(std::type_index type, std::function<void(const void*)> call);
    // The listeners of `type` now; nothing when none is active.
    std::shared_ptr<const Listeners> listenersOf(std::type_index type) const;
    void enqueue(std::shared_ptr<const Listeners> listeners, std::shared_ptr<const void> event);
    void deliver();
    void timerEvent(QTimerEvent* event) override;

    std::unordered_map<std::type_index, std::shared_ptr<const Listeners>> m_listeners;
    std::deque<Pending> m_queue;
    // Runs the delivery on the event loop's next turn. A zero timer rather than a posted call:
    // it wakes no sleeping loop thread and takes no lock, which is most of the cost of an event
    // when a server sends many in a row.
    QBasicTimer m_delivery;
};

struct EventBus::Subscription::Handle {
    std::weak_ptr<EventBus::Listener> listener;
    ~Handle();
    void cancel();
};
