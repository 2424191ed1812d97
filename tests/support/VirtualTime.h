#pragma once

#include <QList>
#include <QPointer>

#include "core/time/TimeSource.h"

// Virtual time for tests: the clock stands still until advance() moves it, and timers fire
// in due order as it passes their deadlines.
class VirtualTime final : public TimeSource {
public:
    explicit VirtualTime(qint64 startMs = 1'700'000'000'000);

    qint64 nowMs() const override { return m_now; }
    std::unique_ptr<AbstractTimer> createTimer(QObject* parent = nullptr) override;

    // Moves the clock forward by `ms`, firing every timer due on the way, each at its deadline.
    void advance(qint64 ms);
    void setNow(qint64 ms) { m_now = ms; }
    int activeTimers() const;

private:
    class Timer;
    friend class Timer;
    qint64 m_now;
    quint64 m_sequence = 0;
    QList<QPointer<Timer>> m_timers;
};
