/*
 * Checks that LanguageController derives its codes from the device locale and that
 * LifeCycleController turns Qt's application states into its own. The language controller goes
 * through the process-wide Registry, which initialises it on registration; the lifecycle
 * controller lives on the stack and has onInit() called by hand. Emptying the registry after each
 * run lets the next data row register a fresh controller.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/controllers/LanguageController.h"
#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"

class TstAppControllers : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after every data row too. Deferred deletions wait for an event loop, so
    // they are sent by hand, and after clear(), to catch those it may have posted.
    void cleanup() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The territory is dropped, so en_US and en_GB both give "en". The C locale is where the two
    // results part: the code stays "C" while dates fall back to "ru".
    void languageFromTheDeviceLocale_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("languageCode");
        QTest::addColumn<QString>("dateLocale");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "ru"
                               << "ru";
        QTest::newRow("en_US") << "en_US"
                               << "en"
                               << "en";
        QTest::newRow("en_GB") << "en_GB"
                               << "en"
                               << "en";
        QTest::newRow("de_DE") << "de_DE"
                               << "de"
                               << "de";
        QTest::newRow("uk_UA") << "uk_UA"
                               << "uk"
                               << "uk";
        QTest::newRow("C") << "C"
                           << "C"
                           << "ru";
    }

    void languageFromTheDeviceLocale() {
        QFETCH(QString, device);
        QFETCH(QString, languageCode);
        QFETCH(QString, dateLocale);
        auto* language = Registry::instance().put(
            std::make_unique<LanguageController>(QLocale(device)), {}, true);
        // Registration initialises it.
        QCOMPARE(language->languageCode(), languageCode);
        QCOMPARE(language->dateLocale(), dateLocale);
    }

    void lifecycleStartsResumedAndFollowsThePlatform() {
        LifeCycleController lifecycle;
        QCOMPARE(lifecycle.lifecycleState(), LifeCycleController::State::Detached);
        // Has to be announced before onInit() prints it; QTest also fails the test if the line
        // does not come.
        QTest::ignoreMessage(QtDebugMsg, "onInit");
        lifecycle.onInit();
        QVERIFY(lifecycle.isResumed());

        QSignalSpy changed(&lifecycle, &LifeCycleController::lifecycleStateChanged);
        // Each state differs from the one before it, and the first differs from the Resumed that
        // onInit() left, so four steps must give exactly four signals.
        const std::pair<Qt::ApplicationState, LifeCycleController::State> table[] = {
            {Qt::ApplicationInactive, LifeCycleController::State::Inactive},
            {Qt::ApplicationHidden, LifeCycleController::State::Hidden},
            {Qt::ApplicationSuspended, LifeCycleController::State::Paused},
            {Qt::ApplicationActive, LifeCycleController::State::Resumed},
        };
        for (const auto& [platform, state] : table) {
            lifecycle.setLifecycleState(LifeCycleController::fromApplicationState(platform));
            QCOMPARE(lifecycle.lifecycleState(), state);
        }
        QCOMPARE(changed.count(), 4);
    }
};

QTEST_GUILESS_MAIN(TstAppControllers)
#include "tst_app_controllers.moc"
