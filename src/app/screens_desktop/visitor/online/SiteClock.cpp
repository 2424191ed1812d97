/*
 * Keeps a current time for the page and refreshes it from a timer that runs only while the section
 * is shown and the window is not minimised. Both setters just store their flag; update() compares
 * the wanted state with the timer and acts on a real change.
 */
#include "screens_desktop/visitor/online/SiteClock.h"

#include "core/time/TimeSource.h"
#include "screens_desktop/visitor/online/TimeOnSite.h"

SiteClock::SiteClock(TimeSource& time, QObject* parent)
    : QObject(parent), m_time(time), m_timer(time.createTimer()), m_nowMs(time.nowMs()) {
    connect(m_timer.get(), &AbstractTimer::timeout, this, &SiteClock::tick);
}

SiteClock::~SiteClock() = default;

bool SiteClock::running() const {
    return m_timer->isActive();
}

void SiteClock::setSectionShown(bool shown) {
    m_sectionShown = shown;
    update();
}

void SiteClock::setWindowMinimised(bool minimised) {
    m_minimised = minimised;
    update();
}

QString SiteClock::timeOnSite(double createdAtMs, double nowMs) const {
    // Without the leading "::" this method would call itself.
    return ::timeOnSite(qint64(createdAtMs), qint64(nowMs));
}

void SiteClock::update() {
    const bool run = m_sectionShown && !m_minimised;
    if (run == m_timer->isActive())
        return;
    if (run) {
        // Coming back shows the right time at once, not a second later.
        tick();
        m_timer->start(kTickMs);
    } else {
        m_timer->stop();
    }
    // Comes after the timer has changed, because running() asks the timer.
    emit runningChanged();
}

void SiteClock::tick() {
    m_nowMs = m_time.nowMs();
    emit nowChanged();
}
