#include <QTest>

#include "core/event_bus/EventBus.h"

namespace {
struct Ping {
    int n;
};
struct Pong {
    QString text;
};
}  // namespace

class TstEventBus : public QObject {
    Q_OBJECT

private slots:
    void deliversAfterFireInFiringOrder() {
        EventBus bus;
        QStringList seen;
        auto a = bus.on<Ping>([&](const Ping& e) { seen << QString("ping%1").arg(e.n); });
        auto b = bus.on<Pong>([&](const Pong& e) { seen << e.text; });
        bus.fire(Ping{1});
        bus.fire(Pong{"pong"});
        bus.fire(Ping{2});
        QVERIFY(seen.isEmpty());  // never inside fire
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList({"ping1", "pong", "ping2"}), 1000);
    }

    void eventsFiredByAHandlerComeAfterIt() {
        EventBus bus;
        QStringList seen;
        auto a = bus.on<Ping>([&](const Ping& e) {
            bus.fire(Pong{QString("from%1").arg(e.n)});
            seen << QString("ping%1").arg(e.n);
        });
        auto b = bus.on<Pong>([&](const Pong& e) { seen << e.text; });
        bus.fire(Ping{1});
        bus.fire(Ping{2});
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 4, 1000);
        QCOMPARE(seen, QStringList({"ping1", "ping2", "from1", "from2"}));
    }

    void cancelledBeforeDeliveryReceivesNothing() {
        EventBus bus;
        int calls = 0;
        auto sub = bus.on<Ping>([&](const Ping&) { ++calls; });
        bus.fire(Ping{1});
        sub.cancel();
        QVERIFY(!sub.isActive());
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void subscriberAfterFireMissesTheEvent() {
        EventBus bus;
        int early = 0, late = 0;
        auto a = bus.on<Ping>([&](const Ping&) { ++early; });
        bus.fire(Ping{1});
        auto b = bus.on<Ping>([&](const Ping&) { ++late; });
        QTRY_COMPARE_WITH_TIMEOUT(early, 1, 1000);
        QCOMPARE(late, 0);
    }

    void droppedSubscriptionCancels() {
        EventBus bus;
        int calls = 0;
        {
            auto sub = bus.on<Ping>([&](const Ping&) { ++calls; });
        }
        bus.fire(Ping{1});
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void throwingHandlerDoesNotStopTheOthers() {
        EventBus bus;
        int calls = 0;
        auto a = bus.on<Ping>([](const Ping&) { throw std::runtime_error("boom"); });
        auto b = bus.on<Ping>([&](const Ping&) { ++calls; });
        QTest::ignoreMessage(QtCriticalMsg, "error in event bus : boom");
        bus.fire(Ping{1});
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 1000);
    }

    void aRunIsDeliveredAsItsEventsOneByOne() {
        EventBus bus;
        QStringList seen;
        auto a = bus.on<Ping>([&](const Ping& e) {
            seen << QString("a%1").arg(e.n);
            if (e.n == 1)
                bus.fire(Pong{"from1"});
        });
        auto b = bus.on<Ping>([&](const Ping& e) { seen << QString("b%1").arg(e.n); });
        auto c = bus.on<Pong>([&](const Pong& e) { seen << e.text; });
        bus.fire(Pong{"before"});
        bus.fireAll(std::vector<Ping>{{1}, {2}, {3}});
        bus.fire(Pong{"after"});
        QCOMPARE(bus.pendingCount(), 5);
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 9, 1000);
        QCOMPARE(seen,
                 QStringList({"before", "a1", "b1", "a2", "b2", "a3", "b3", "after", "from1"}));
        QCOMPARE(bus.pendingCount(), 0);
    }

    void aSubscriptionCancelledInsideARunGetsNoMoreOfIt() {
        EventBus bus;
        QList<int> seen;
        EventBus::Subscription late;
        auto first = bus.on<Ping>([&](const Ping& e) {
            if (e.n == 2)
                late.cancel();
        });
        late = bus.on<Ping>([&](const Ping& e) { seen << e.n; });
        bus.fireAll(std::vector<Ping>{{1}, {2}, {3}});
        QTRY_COMPARE_WITH_TIMEOUT(bus.pendingCount(), 0, 1000);
        QCOMPARE(seen, QList<int>({1}));
    }

    void aHandlerThatSpinsTheLoopGetsNothingInsideIt() {
        // Delivery inside a handler's own loop would overtake the events queued behind it.
        EventBus bus;
        QStringList seen;
        auto a = bus.on<Ping>([&](const Ping& e) {
            seen << QString("ping%1").arg(e.n);
            if (e.n == 1) {
                bus.fire(Pong{"inner"});
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                seen << "spun";
            }
        });
        auto b = bus.on<Pong>([&](const Pong& e) { seen << e.text; });
        bus.fireAll(std::vector<Ping>{{1}, {2}});
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 4, 1000);
        QCOMPARE(seen, QStringList({"ping1", "spun", "ping2", "inner"}));
        // The stream has ended: the next event is delivered on a later turn as ever.
        bus.fire(Pong{"later"});
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 5, 1000);
    }

    void anEmptyRunQueuesNothing() {
        EventBus bus;
        auto a = bus.on<Ping>([](const Ping&) {});
        bus.fireAll(std::vector<Ping>{});
        QCOMPARE(bus.pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEventBus)
#include "tst_event_bus.moc"
