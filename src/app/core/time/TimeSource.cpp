/*
 * Supplies the real clock and Qt timers behind TimeSource, and a coroutine delay that waits on a
 * timer from whichever time source it is given.
 */
#include "core/time/TimeSource.h"

#include <QDateTime>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace {

class SystemTimer final : public AbstractTimer {
public:
    explicit SystemTimer(QObject* parent) : AbstractTimer(parent) {
        m_timer.setTimerType(Qt::PreciseTimer);
        // Forwards the inner timer's signal, so listeners need only AbstractTimer.
        connect(&m_timer, &QTimer::timeout, this, &AbstractTimer::timeout);
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }

private:
    QTimer m_timer;
};

class SystemTimeSource final : public TimeSource {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<AbstractTimer> createTimer(QObject* parent) override {
        return std::make_unique<SystemTimer>(parent);
    }
};

}  // namespace

TimeSource& TimeSource::system() {
    // Created on first use and shared by later callers.
    static SystemTimeSource source;
    return source;
}

QCoro::Task<> delay(TimeSource& time, int ms) {
    // The timer lives in the coroutine frame, so it survives the suspension.
    auto timer = time.createTimer();
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer.get(), &AbstractTimer::timeout);
}
