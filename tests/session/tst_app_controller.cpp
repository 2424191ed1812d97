/*
 * Checks that the application controller can be found through the registry while it is registered
 * there, and that its event bus delivers later and in firing order. The tests share the one
 * registry, so cleanup() empties it after each of them.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/events/WindowEvent.h"
#include "domains/auth/events/UserLogoutEvent.h"

class TstAppController : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Registry::instance().clear();
        // Pending deleteLater() calls are carried out at once, so that no object of this test
        // lives on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void toFindsTheRegisteredControllerOnlyWhileRegistered() {
        QCOMPARE(AppController::to(), nullptr);
        auto* registered =
            Registry::instance().put(std::make_unique<AppController>(), {}, /*permanent=*/true);
        QCOMPARE(AppController::to(), registered);
        QVERIFY(!Registry::instance().remove<AppController>());  // permanent
        QVERIFY(Registry::instance().remove<AppController>({}, /*force=*/true));
        QCOMPARE(AppController::to(), nullptr);
    }

    void startsSignedOutWithAWorkingBus() {
        auto* app = Registry::instance().put(std::make_unique<AppController>(), {}, true);
        QCOMPARE(app->appData(), nullptr);

        QStringList seen;
        auto window =
            app->eventBus().on<WindowEvent>([&](const WindowEvent& e) { seen << e.eventName; });
        auto logout =
            app->eventBus().on<UserLogoutEvent>([&](const UserLogoutEvent&) { seen << "logout"; });
        AppController::to()->eventBus().fire(WindowEvent{"focus"});
        AppController::to()->eventBus().fire(UserLogoutEvent{});
        AppController::to()->eventBus().fire(WindowEvent{"blur"});
        // Firing calls no handler directly; the events arrive once QTRY_COMPARE runs the event
        // loop, and the two event types keep their common order.
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList({"focus", "logout", "blur"}), 1000);
    }
};

QTEST_GUILESS_MAIN(TstAppController)
#include "tst_app_controller.moc"
