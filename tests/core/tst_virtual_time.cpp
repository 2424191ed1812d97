#include <QTest>

#include "support/VirtualTime.h"

class TstVirtualTime : public QObject {
    Q_OBJECT

private slots:
    void firesTimersAtTheirDeadlinesInOrder() {
        VirtualTime time(0);
        QList<QPair<QString, qint64>> fired;
        auto tick = time.createTimer();
        auto once = time.createTimer();
        once->setSingleShot(true);
        connect(tick.get(), &AbstractTimer::timeout, [&] { fired.append({"tick", time.nowMs()}); });
        connect(once.get(), &AbstractTimer::timeout, [&] { fired.append({"once", time.nowMs()}); });
        tick->start(5000);
        once->start(7000);
        time.advance(12000);
        QCOMPARE(fired, (QList<QPair<QString, qint64>>{
                            {"tick", 5000}, {"once", 7000}, {"tick", 10000}}));
        QCOMPARE(time.nowMs(), 12000);
        QCOMPARE(time.activeTimers(), 1);
    }

    void delayResumesOnlyWhenTimeMoves() {
        VirtualTime time(0);
        bool done = false;
        auto task = [&]() -> QCoro::Task<> {
            co_await delay(time, 1000);
            done = true;
        }();
        time.advance(999);
        QVERIFY(!done);
        time.advance(1);
        // The awaiting coroutine resumes from the event loop, not inside the timer's signal.
        QTRY_VERIFY_WITH_TIMEOUT(done, 1000);
    }
};

QTEST_GUILESS_MAIN(TstVirtualTime)
#include "tst_virtual_time.moc"
