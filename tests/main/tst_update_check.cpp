/*
 * Checks that scheduleUpdateCheck sets the feed at once, asks for a single check one second later,
 * and does nothing without a configured feed. Virtual time fires the timer, but the waiting task
 * resumes from the event loop, so the tests advance the clock and then also process events.
 */
#include <QTest>

#include "core/config/AppConfig.h"
#include "core/platform/AppUpdater.h"
#include "main/UpdateCheck.h"
#include "support/VirtualTime.h"

namespace {

// Counts the checks instead of making them, so no network is used.
class CountingUpdater final : public AppUpdater {
public:
    void setFeedUrl(const QUrl& url) override { m_url = url; }
    QUrl feedUrl() const override { return m_url; }
    void checkForUpdates() override { ++checks; }
    QUrl m_url;
    int checks = 0;
};

}  // namespace

class TstUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void checksOnceOneSecondAfterStart() {
        VirtualTime time;
        CountingUpdater updater;
        const AppConfig config({{AppConfig::kUpdatesFeedUrl, "https://u.test/app/v2/appcast.xml"}});
        scheduleUpdateCheck(updater, config, time);
        QCOMPARE(updater.feedUrl(), QUrl("https://u.test/app/v2/appcast.xml"));
        QCOMPARE(updater.checks, 0);  // start-up does not wait for it
        // One millisecond short of the delay: with the events processed as well, a check that came
        // too early would be counted.
        time.advance(999);
        QCoreApplication::processEvents();
        QCOMPARE(updater.checks, 0);
        time.advance(1);
        // The awaiting task resumes from the event loop once the timer has fired.
        QTRY_COMPARE_WITH_TIMEOUT(updater.checks, 1, 1000);
        time.advance(60'000);
        QCoreApplication::processEvents();
        QCOMPARE(updater.checks, 1);
    }

    void noFeedNoCheck() {
        VirtualTime time;
        CountingUpdater updater;
        // Has to be set before the call, and the test fails if this exact message is not logged.
        QTest::ignoreMessage(QtInfoMsg, "The update feed is not configured: no update check");
        scheduleUpdateCheck(updater, AppConfig(), time);
        time.advance(5000);
        QCoreApplication::processEvents();
        QCOMPARE(updater.checks, 0);
        QVERIFY(updater.feedUrl().isEmpty());
    }

    void anUpdaterGoneBeforeTheCheckIsLeftAlone() {
        VirtualTime time;
        // On the heap so that it can be destroyed between the scheduling and the timer.
        auto updater = std::make_unique<CountingUpdater>();
        scheduleUpdateCheck(*updater, AppConfig({{AppConfig::kUpdatesFeedUrl, "https://u.test/a"}}),
                            time);
        updater.reset();
        time.advance(1000);  // must not touch the destroyed updater
        // Gives the waiting task its chance to resume; the test passes by getting through this
        // without a crash.
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TstUpdateCheck)
#include "tst_update_check.moc"
