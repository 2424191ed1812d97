/*
 * Starts the application in process and walks it through its routes, gathering every warning on
 * the way. One view and one throw-away environment serve the whole class, so the tests depend on
 * their order: the first runs the entry routine and waits for the sign-in page, the route table
 * then navigates in that same window, and the last checks that no warning was collected. The
 * message handler is installed before start-up and taken off after the last test.
 */
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "HostPlugins.h"
#include "core/app_routes/Navigator.h"
#include "core/controllers/LanguageController.h"
#include "core/controllers/LifeCycleController.h"
#include "core/controllers/ThemeController.h"
#include "core/crash/CrashReporter.h"
#include "core/language/Localization.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/WindowControl.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "main/AppEntry.h"
#include "support/StartupEnvironment.h"

namespace {

// Every warning, critical or fatal message of the process during the test.
QStringList g_warnings;
// The handler that was in place before collect; collect passes messages on to it and
// cleanupTestCase puts it back.
QtMessageHandler g_previous = nullptr;

// Records only warnings and worse, but forwards every message, so the test's normal output stays
// complete.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << message;
    g_previous(type, context, message);
}

QQuickItem* rootStack(QQuickView& view) {
    return view.rootObject()->findChild<QQuickItem*>("rootStack");
}

// Null while the stack is empty, which is why the first test waits for a page before asking its
// name.
QQuickItem* currentPage(QQuickView& view) {
    return rootStack(view)->property("currentItem").value<QQuickItem*>();
}

// The pages the stack still holds, those on their way out included.
int pagesHeld(QQuickView& view) {
    // Counts by object name, each match adding one: while DLoginPage gives way to DHomePage both
    // are still children and the result is 2; once the old page is gone it is 1.
    int count = 0;
    for (const QQuickItem* item : rootStack(view)->childItems())
        count += item->objectName().endsWith("Page");
    return count;
}

}  // namespace

// The real start-up, in process: host plug-ins, entry routine, Main.qml and every page of the
// route table, with no QML warning on the way.
class TstStartup : public QObject {
    Q_OBJECT

    StartupEnvironment home;
    // Shared by all tests and declared after home, so it is destroyed while the environment still
    // exists.
    QQuickView view;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        g_previous = qInstallMessageHandler(collect);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    void startsOnTheSplashRouteInTheWindowLimits() {
        view.setTitle("Parlora");
        // Below the 1280 by 640 minimum checked further down, so the final 1280 by 720 has to come
        // from the start-up.
        view.resize(800, 600);
        parloraMain(createHostPlugins(view), view);
        view.show();
        QSignalSpy frames(&view, &QQuickWindow::frameSwapped);
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Shows the collected warnings on failure, since QML load errors are reported there.
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(g_warnings.join('\n')));
        QCOMPARE(view.minimumSize(), QSize(1280, 640));
        QCOMPARE(view.size(), QSize(1280, 720));
        QCOMPARE(Navigator::to().currentRoute(), "/splash");
        QTRY_VERIFY_WITH_TIMEOUT(currentPage(view), 2000);
        QCOMPARE(currentPage(view)->objectName(), "SplashPage");
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 5000);

        auto& registry = Registry::instance();
        // The theme controller may be registered some time after the first frame, so this one is
        // waited for; the checks after it are made at once and rely on that wait.
        QTRY_VERIFY_WITH_TIMEOUT(registry.isRegistered<ThemeController>(), 2000);
        QVERIFY(registry.isRegistered<KeyValueStore>());
        QCOMPARE(registry.find<LifeCycleController>()->lifecycleState() !=
                     LifeCycleController::State::Detached,
                 true);
        QVERIFY(registry.isRegistered<LanguageController>());
        QVERIFY(registry.isRegistered<CrashReporter>());
        QVERIFY(Localization::instance());
        QVERIFY(Localization::supportedLocales().contains(Localization::instance()->locale()));
        // Start-up must leave the window's close button unable to end the application, hence the
        // visible quit button checked next.
        QVERIFY(registry.find<PluginRegistry>()->get<WindowControl>()->isPreventClose());

        // Without a tray icon the window itself offers the way out.
        auto* quit = view.rootObject()->findChild<QQuickItem*>("quitButton");
        QVERIFY(quit && quit->isVisible());

        const QStringList order = registry.find<PluginRegistry>()->names();
        // Only the two ends of the order are fixed here; plug-ins may be added between them
        // without touching this test.
        QCOMPARE(order.first(), "updater");
        QCOMPARE(order.last(), "window_manager");

        // The throw-away keyring holds no token: the splash gives way to the sign-in.
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::to().currentRoute(), "/login", 5000);
        QTRY_COMPARE_WITH_TIMEOUT(currentPage(view)->objectName(), "DLoginPage", 2000);
    }

    // The rows run in this order in one window, so each route is entered from the page the row
    // before it left. Several routes share DHomePage, and the last row goes back to the splash.
    void everyRouteShowsItsPage_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");
        QTest::newRow("login") << "/login"
                               << "DLoginPage";
        QTest::newRow("home") << "/home"
                              << "DHomePage";
        QTest::newRow("chats") << "/chats/my"
                               << "DHomePage";
        QTest::newRow("chat, no transition") << "/chat/show/-N1"
                                             << "DHomePage";
        QTest::newRow("history") << "/history/list"
                                 << "DHomePage";
        QTest::newRow("history item, no transition") << "/history/show/3"
                                                     << "DHomePage";
        QTest::newRow("leads") << "/offline/list"
                               << "DHomePage";
        QTest::newRow("visitors") << "/visitor/online"
                                  << "DHomePage";
        QTest::newRow("splash again") << "/splash"
                                      << "SplashPage";
    }

    void everyRouteShowsItsPage() {
        QFETCH(QString, route);
        QFETCH(QString, page);
        QVERIFY(Navigator::to().offAllNamed(route));
        QTRY_VERIFY_WITH_TIMEOUT(currentPage(view)->objectName() == page, 2000);
        // The depth must already be 1 here, while the outgoing page may still be a child of the
        // stack until its transition ends; that is why the next check waits.
        QCOMPARE(rootStack(view)->property("depth").toInt(), 1);
        // Replace-all: only the new page is left once its transition has run.
        QTRY_COMPARE_WITH_TIMEOUT(pagesHeld(view), 1, 2000);
    }

    // Qt Test runs the slots in the order they are declared, so this must stay last to cover the
    // start-up and all the routes.
    void noQmlWarningOnTheWay() {
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
