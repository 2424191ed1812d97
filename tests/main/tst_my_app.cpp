/*
 * Runs MyApp over a real QQuickView wrapped in a QuickWindowControl and checks what becomes of the
 * window when it is closed, when the application quits and when an updater is about to install.
 * init builds the view and then the control on it; cleanup takes them down in reverse and empties
 * the process-wide Registry, so no controller passes from one test to the next. Every test makes
 * its MyApp on the stack, so it is gone before cleanup destroys the control it was given.
 */
#include <QGuiApplication>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "core/platform/AppUpdater.h"
#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/events/WindowEvent.h"
#include "main/MyApp.h"
#include "plugins/QuickWindowControl.h"

namespace {

// An updater that is about to install: only its before-quit matters here.
class InstallingUpdater final : public AppUpdater {
public:
    void setFeedUrl(const QUrl& url) override { m_url = url; }
    QUrl feedUrl() const override { return m_url; }
    void checkForUpdates() override {}
    QUrl m_url;
};

}  // namespace

// The root view over the real window control of a real (offscreen) window.
class TstMyApp : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickView> view;
    // Built on *view and declared after it, so member destruction would also take the control down
    // before the window.
    std::unique_ptr<QuickWindowControl> control;

private slots:
    void init() {
        view = std::make_unique<QQuickView>();
        view->resize(640, 480);
        control = std::make_unique<QuickWindowControl>(*view);
    }

    void cleanup() {
        control.reset();
        view.reset();
        Registry::instance().clear();
        // Deletions asked for with deleteLater outside a running event loop are not carried out by
        // processEvents, so they are delivered here, before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void closeButtonMinimisesAndTheApplicationKeepsRunning() {
        MyApp app(control.get(), nullptr);
        QVERIFY(control->isPreventClose());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy events(control.get(), &WindowControl::windowEvent);
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

        view->close();  // what the title bar's close button sends

        QVERIFY(control->isMinimized());
        QVERIFY(view->isVisible());
        QVERIFY(view->handle());  // the platform window was not destroyed
        QCOMPARE(lastClosed.count(), 0);
        QStringList names;
        for (const auto& event : events) names << event.at(0).toString();
        // Only the first two names count; whatever follows the minimise is not compared. With
        // fewer than two events mid() gives a shorter list and the comparison fails.
        QCOMPARE(names.mid(0, 2), QStringList({"close", "minimize"}));

        control->show();
        QVERIFY(!control->isMinimized());
        QCOMPARE(events.last().at(0).toString(), "restore");
    }

    void quitLiftsThePreventionAndClosesTheWindow() {
        MyApp app(control.get(), nullptr);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        qApp->setQuitOnLastWindowClosed(false);  // keep the test itself running
        app.quit();
        QVERIFY(!control->isPreventClose());
        QVERIFY(!view->isVisible());
    }

    void updaterBeforeQuitLiftsThePreventionAndHidesTheWindow() {
        InstallingUpdater updater;
        MyApp app(control.get(), &updater);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // No event loop turn lies between this emit and the checks, so MyApp has to act within the
        // signal itself.
        emit updater.beforeQuitForUpdate();
        QVERIFY(!control->isPreventClose());
        QVERIFY(!view->isVisible());
        // A prevented close would have minimised the window; here it must be hidden instead.
        QVERIFY(!control->isMinimized());
    }

    void windowEventsReachTheBusOnceTheSessionControllerExists() {
        MyApp app(control.get(), nullptr);
        emit control->windowEvent("enter-full-screen");  // before AppController: dropped

        auto* session = Registry::instance().put(std::make_unique<AppController>(), {}, true);
        QStringList seen;
        auto subscription = session->eventBus().on<WindowEvent>(
            [&](const WindowEvent& event) { seen << event.eventName; });
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        control->minimize();
        emit control->windowEvent("blur");
        // blur is emitted last: once it has arrived, minimize is expected to be in the list
        // already and the event sent before the controller existed to be still absent.
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains("blur"), 1000);
        QVERIFY(seen.contains("minimize"));
        QVERIFY(!seen.contains("enter-full-screen"));
    }
};

QTEST_MAIN(TstMyApp)
#include "tst_my_app.moc"
