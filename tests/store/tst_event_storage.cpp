/*
 * Tests that an EventStorage hands events to its handlers later, from the event loop, and that
 * dropping a subscription also drops what was already fired at it. The tests fire plain structs on
 * a bus of their own, let the event loop turn and then compare what the handlers recorded.
 */
#include <QTest>

#include "core/util/event_storage/EventStorage.h"

namespace {
// Only A carries a value, so two deliveries of it can be told apart; the other types differ by
// type alone.
struct A {
    int n;
};
struct B {};
struct C {};
struct D {};
struct E {};
struct F {};
}  // namespace

class TstEventStorage : public QObject {
    Q_OBJECT

private slots:
    void offAllCancelsEverySubscriptionAndPendingDelivery() {
        EventBus bus;
        EventStorage storage(bus);
        int calls = 0;
        storage.on<A>([&](const A&) { ++calls; });
        storage.on<B>([&](const B&) { ++calls; });
        storage.on<C>([&](const C&) { ++calls; });
        storage.on<D>([&](const D&) { ++calls; });
        storage.on<E>([&](const E&) { ++calls; });
        storage.on<F>([&](const F&) { ++calls; });
        QCOMPARE(storage.size(), 6);

        bus.fire(A{1});
        bus.fire(F{});
        storage.offAll();  // before delivery: those two must not arrive either
        QCOMPARE(storage.size(), 0);
        bus.fire(B{});
        bus.fire(E{});
        // Anything still queued would run here, so a zero count means the events were dropped and
        // not just late.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void deliversAfterTheFiringCodeInOrder() {
        EventBus bus;
        EventStorage storage(bus);
        QList<int> seen;
        storage.on<A>([&](const A& a) { seen << a.n; });
        // -1 stands for a B between the two numbered A events, which shows order across types.
        storage.on<B>([&](const B&) { seen << -1; });
        bus.fire(A{1});
        bus.fire(B{});
        bus.fire(A{2});
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QList<int>{1, -1, 2}), 1000);
    }

    void secondHandlerOfATypeReplacesTheFirst() {
        EventBus bus;
        EventStorage storage(bus);
        QStringList seen;
        storage.on<A>([&](const A&) { seen << "first"; });
        storage.on<A>([&](const A&) { seen << "second"; });
        QCOMPARE(storage.size(), 1);
        bus.fire(A{1});
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList{"second"}, 1000);
    }

    void storagesAreIndependentAndOffAllOnEmptyDoesNothing() {
        EventBus bus;
        EventStorage closing(bus), staying(bus), empty(bus);
        int closed = 0, stayed = 0;
        closing.on<A>([&](const A&) { ++closed; });
        staying.on<A>([&](const A&) { ++stayed; });
        empty.offAll();
        bus.fire(A{1});
        closing.offAll();
        // Both storages had the event pending; waiting for the one that stays proves that the loop
        // ran before closed is compared.
        QTRY_COMPARE_WITH_TIMEOUT(stayed, 1, 1000);
        QCOMPARE(closed, 0);
    }

    void destroyedStorageReceivesNothingAndOutlivedBusIsHarmless() {
        auto bus = std::make_unique<EventBus>();
        int calls = 0;
        {
            EventStorage storage(*bus);
            storage.on<A>([&](const A&) { ++calls; });
            bus->fire(A{1});
        }
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);

        EventStorage survivor(*bus);
        survivor.on<A>([&](const A&) { ++calls; });
        // The storage now outlives its bus, so on, offAll and its own destructor at the end of the
        // test all run without one.
        bus.reset();
        survivor.on<B>([&](const B&) { ++calls; });  // no bus any more: ignored
        survivor.offAll();
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TstEventStorage)
#include "tst_event_storage.moc"
