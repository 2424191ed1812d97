/*
 * Keeps the splash's "no connection" state and a single-shot timer that calls the retry callback.
 * Each noAnswer() takes the next delay from the backoff, and clear() stops the timer and resets
 * both.
 */
#include "domains/app/controllers/StartupRetry.h"

#include "core/time/TimeSource.h"

StartupRetry::StartupRetry(TimeSource& time, std::function<void()> retry,
                           std::function<void()> signOut, QObject* parent)
    : QObject(parent)
    , m_retry(std::move(retry))
    , m_signOut(std::move(signOut))
    , m_timer(time.createTimer(this))
    , m_backoff(kFirstDelayMs, kMaxDelayMs, 0.2) {
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &AbstractTimer::timeout, this, [this] {
        if (m_retry)
            m_retry();
    });
}

StartupRetry::~StartupRetry() = default;

bool StartupRetry::isRetryScheduled() const {
    return m_timer->isActive();
}

void StartupRetry::noAnswer() {
    ++m_attempts;
    m_timer->start(m_backoff.next());
    setNoConnection(true);
    // Needed even when the flag was already set, because setNoConnection() is then silent although
    // the attempt count has changed.
    emit changed();
}

void StartupRetry::waitingForLink() {
    setNoConnection(true);
}

void StartupRetry::clear() {
    m_timer->stop();
    m_backoff.reset();
    // Noted before the reset, so that listeners are told once, and only if the flag or the count
    // really changed.
    const bool changedAttempts = m_attempts != 0;
    m_attempts = 0;
    if (m_noConnection)
        setNoConnection(false);
    else if (changedAttempts)
        emit changed();
}

void StartupRetry::retryNow() {
    m_timer->stop();
    if (m_retry)
        m_retry();
}

void StartupRetry::signOut() {
    clear();
    if (m_signOut)
        m_signOut();
}

void StartupRetry::setNoConnection(bool value) {
    if (m_noConnection == value)
        return;
    m_noConnection = value;
    emit changed();
}
