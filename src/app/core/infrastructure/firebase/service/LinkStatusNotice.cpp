/*
 * Turns the store's connection signals into snackbars. The first loss shows one and starts a timer
 * that keeps showing it; the restore stops the timer and announces the return.
 */
#include "core/infrastructure/firebase/service/LinkStatusNotice.h"

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"

LinkStatusNotice::LinkStatusNotice(DbService& store, TimeSource& time)
    : QObject(&store), m_repeat(time.createTimer(this)) {
    connect(&store, &DbService::connectionLost, this, &LinkStatusNotice::onLost);
    connect(&store, &DbService::connectionRestored, this, &LinkStatusNotice::onRestored);
    connect(m_repeat.get(), &AbstractTimer::timeout, this, &LinkStatusNotice::showDown);
}

// Defined here because the header only forward-declares AbstractTimer, and deleting it through
// m_repeat needs the complete type.
LinkStatusNotice::~LinkStatusNotice() = default;

void LinkStatusNotice::onLost() {
    // A further loss during the same outage neither shows an extra snackbar nor restarts the
    // timer.
    if (m_down)
        return;
    m_down = true;
    showDown();
    m_repeat->start(kRepeatMs);
}

void LinkStatusNotice::onRestored() {
    // A restore with no loss before it stays silent.
    if (!m_down)
        return;
    m_down = false;
    m_repeat->stop();
    if (auto* feedback = Feedback::instance())
        feedback->snackBar(LocaleKeys::connectionRestored(),
                           LocaleKeys::connectionRestoredSynced());
}

void LinkStatusNotice::showDown() {
    if (auto* feedback = Feedback::instance())
        feedback->snackBar(LocaleKeys::connectionLost(), LocaleKeys::connectionLostRetrying());
}
