/*
 * Runs timers on a clock that moves by hand, so waiting code can be tested without real delay.
 * Starting a timer records its deadline and a sequence number; advance() then repeatedly picks the
 * earliest due timer, sets the clock to that deadline and emits its timeout. The caller owns the
 * timer, while the list keeps weak pointers that turn null when it is deleted.
 */
#include "support/VirtualTime.h"

#include <limits>

class VirtualTime::Timer final : public AbstractTimer {
public:
    Timer(VirtualTime& time, QObject* parent) : AbstractTimer(parent), m_time(time) {}

    void start(int intervalMs) override {
        m_interval = intervalMs;
        m_deadline = m_time.m_now + intervalMs;
        m_sequence = ++m_time.m_sequence;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

    VirtualTime& m_time;
    qint64 m_deadline = 0;
    quint64 m_sequence = 0;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

VirtualTime::VirtualTime(qint64 startMs) : m_now(startMs) {}

std::unique_ptr<AbstractTimer> VirtualTime::createTimer(QObject* parent) {
    auto timer = std::make_unique<Timer>(*this, parent);
    m_timers.append(timer.get());
    return timer;
}

int VirtualTime::activeTimers() const {
    int count = 0;
    for (const auto& timer : m_timers)
        if (timer && timer->m_active)
            ++count;
    return count;
}

void VirtualTime::advance(qint64 ms) {
    const qint64 target = m_now + ms;
    for (;;) {
        m_timers.removeAll(nullptr);
        Timer* next = nullptr;
        for (const auto& timer : m_timers) {
            if (!timer || !timer->m_active || timer->m_deadline > target)
                continue;
            // Equal deadlines fire in start order: of two timers due at 100 with sequences 1 and
            // 2, sequence 1 goes first.
            if (!next || timer->m_deadline < next->m_deadline ||
                (timer->m_deadline == next->m_deadline && timer->m_sequence < next->m_sequence))
                next = timer;
        }
        if (!next)
            break;
        m_now = next->m_deadline;
        if (next->m_singleShot) {
            next->m_active = false;
        } else {
            // An interval of 0 counts as 1 ms; otherwise the deadline would stand still and the
            // loop would not end.
            next->m_deadline += std::max(next->m_interval, 1);
            next->m_sequence = ++m_sequence;
        }
        // The timer's state is settled before the signal, so a handler can stop or restart it and
        // the next pass sees the result.
        emit next->timeout();
    }
    m_now = target;
}
