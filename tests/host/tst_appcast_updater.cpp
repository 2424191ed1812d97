/*
 * Checks how AppcastUpdater picks a release from a feed and what it reports about it. Some tests
 * hand a document straight to the static newestRelease(); the others serve it from a local
 * FakeHttpServer and watch the updater's signals through spies. The two helpers below build the
 * feeds for both ways.
 */
#include <QSignalSpy>
#include <QTest>

#include "plugins/AppcastUpdater.h"
#include "support/FakeHttpServer.h"

namespace {

// Declares the appcast prefix that the items use. The items are pasted in as they are, so they
// must already be valid XML unless a test wants a broken feed.
QByteArray appcast(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:appcast=\"https://updates.example.test/appcast\">"
           "<channel><title>Parlora</title>" +
           items + "</channel></rss>";
}

// The short version also forms the download address: "1.10.0" gives parlora-1.10.0.deb, which the
// update test compares.
QByteArray item(const QByteArray& shortVersion, const QByteArray& build) {
    return "<item><title>Parlora " + shortVersion +
           "</title><enclosure url=\"https://dl.example.test/parlora-" + shortVersion +
           ".deb\" appcast:version=\"" + build + "\" appcast:shortVersionString=\"" + shortVersion +
           "\" length=\"1\" type=\"application/octet-stream\"/></item>";
}

}  // namespace

class TstAppcastUpdater : public QObject {
    Q_OBJECT

private slots:
    void newestRelease_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("version");  // empty: none
        // The newest stands in the middle, so taking the first or the last item fails. So does
        // comparing as text, which puts 1.9.9 above 1.10.0.
        QTest::newRow("newest is not first")
            << appcast(item("1.2.0", "12") + item("1.10.0", "30") + item("1.9.9", "29"))
            << "1.10.0";
        QTest::newRow("version as element, no short version")
            << appcast(
                   "<item><appcast:version>2.0.1</appcast:version>"
                   "<enclosure url=\"https://dl.example.test/a\"/></item>")
            << "2.0.1";
        QTest::newRow("no items") << appcast("") << "";
        QTest::newRow("item without version skipped")
            << appcast("<item><title>x</title></item>" + item("0.9", "1")) << "0.9";
    }

    void newestRelease() {
        QFETCH(QByteArray, document);
        QFETCH(QString, version);
        const auto release = AppcastUpdater::newestRelease(document);
        // Checked first, so that a missing or an unexpected release fails here; the version is
        // compared only when there is one.
        QCOMPARE(release.has_value(), !version.isEmpty());
        if (release)
            QCOMPARE(release->version, version);
    }

    void aBrokenDocumentThrows() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 AppcastUpdater::newestRelease("<rss><channel><item>"));
    }

    void checkReportsWhatTheFeedOffers_data() {
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("available");
        // The feed's newest is 1.10.0. As text 1.2.0 would sort after it and hide the update; by
        // numbers 2 is less than 10.
        QTest::newRow("older running") << "1.2.0" << true;
        QTest::newRow("same version") << "1.10.0" << false;
        // Two parts against three: 11 is greater than 10, so the missing third part does not
        // matter.
        QTest::newRow("newer running") << "1.11" << false;
    }

    void checkReportsWhatTheFeedOffers() {
        QFETCH(QString, running);
        QFETCH(bool, available);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/app/v2/appcast.xml",
                  {200,
                   "OK",
                   {{"Content-Type", "application/xml"}},
                   appcast(item("1.2.0", "12") + item("1.10.0", "30"))});
        AppcastUpdater updater(running);
        updater.setFeedUrl(server.baseUrl().resolved(QUrl("/app/v2/appcast.xml")));
        QSignalSpy newer(&updater, &AppUpdater::updateAvailable);
        QSignalSpy none(&updater, &AppUpdater::updateNotAvailable);
        updater.checkForUpdates();
        // Waits for either signal, so a wrong outcome fails at the comparison below instead of
        // running into the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(newer.count() + none.count(), 1, 5000);
        QCOMPARE(server.requests().at(0).path, "/app/v2/appcast.xml");
        QCOMPARE(newer.count(), available ? 1 : 0);
        if (available) {
            QCOMPARE(newer.at(0).at(0).toString(), "1.10.0");
            QCOMPARE(newer.at(0).at(1).toUrl(), QUrl("https://dl.example.test/parlora-1.10.0.deb"));
        }
    }

    void failuresAreReportedNotSwallowed() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/app/v2/appcast.xml", ScriptedAnswer::text(500, "down"));
        AppcastUpdater updater("1.0");
        QSignalSpy failed(&updater, &AppUpdater::checkFailed);
        updater.checkForUpdates();  // no feed yet
        // No events are handled before this check, so the failure must be signalled within
        // checkForUpdates() itself.
        QCOMPARE(failed.count(), 1);

        updater.setFeedUrl(server.baseUrl().resolved(QUrl("/app/v2/appcast.xml")));
        // Must come before the check it belongs to; the test also fails if the warning never
        // appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Update check failed"));
        updater.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 5000);

        // Now the download succeeds with 200 and only the parsing can fail, which has a warning of
        // its own.
        server.on("GET", "/app/v2/appcast.xml", ScriptedAnswer::text(200, "<rss><channel>"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Update feed unreadable"));
        updater.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 3, 5000);
    }
};

QTEST_GUILESS_MAIN(TstAppcastUpdater)
#include "tst_appcast_updater.moc"
