/*
 * Each call stores its action and restarts a single-shot timer; when the timer runs out, the
 * stored action is run once under CrashGuard.
 */
#include "core/time/Debouncer.h"

#include "core/crash/CrashGuard.h"
#include "core/time/TimeSource.h"

Debouncer::Debouncer(TimeSource& time, int delayMs, QObject* parent)
    : QObject(parent), m_timer(time.createTimer()), m_delayMs(delayMs) {
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &AbstractTimer::timeout, this, &Debouncer::fire);
}

// Defined here because unique_ptr needs the complete AbstractTimer to delete it.
Debouncer::~Debouncer() = default;

void Debouncer::call(std::function<void()> action) {
    m_action = std::move(action);
    m_timer->start(m_delayMs);
}

void Debouncer::cancel() {
    m_timer->stop();
    m_action = {};
}

bool Debouncer::isPending() const {
    return m_timer->isActive();
}

void Debouncer::fire() {
    // Taken out first: the action may call this debouncer again.
    auto action = std::exchange(m_action, {});
    // An empty action is skipped.
    if (action)
        CrashGuard::run("Debouncer", action);
}
