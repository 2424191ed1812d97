/*
 * Checks when the presence request is sent, repeated and stopped, and how AppService answers
 * questions about widgets. init() gives each test a new fixture and service; the test sets seed
 * and server answers, signs in, and then moves the virtual clock by hand. HTTP exchanges need real
 * time, so the tests poll for the expected number of requests. They also wait for the timer to
 * exist before advancing, because time that passes earlier does not count towards it.
 */
#include <QTest>

#include "SignedInFixture.h"
#include "domains/app/services/AppService.h"
#include "domains/auth/events/UserAuthEvent.h"

// The presence keep-alive against the fake chat server, in virtual time, and the look-ups over
// the client set-up.
class TstAppService : public QObject {
    Q_OBJECT

    SignedInFixture f;
    AppService* service = nullptr;

    // Builds the own record: its key equals that of the signed-in operator, so its online flag is
    // the one that the keep-alive follows.
    fire::User me(bool online) const {
        fire::User::Data d;
        d.key = SignedInFixture::kMe;
        d.role = UserRole::operator_;
        d.online = online;
        return fire::User(std::move(d));
    }

    // Needs a signed-in fixture, since the store does not exist before that. The change passes
    // through SeededStore::updateUser(), and deliver() brings the resulting event to the service.
    void setOwnStatus(bool online) {
        QCoro::waitFor(f.store->updateUserStatus(SignedInFixture::kMe, online));
        f.deliver();
    }

private slots:
    void init() {
        QVERIFY(f.setUp());
        // Created after setUp(), which makes the clock and the keep-awake fake, and before the
        // sign-in, so that the service is there to hear of it.
        service =
            Registry::instance().put(std::make_unique<AppService>(*f.time, f.keepAwake), {}, true);
    }

    void cleanup() { f.tearDown(); }

    void onlineOperatorIsKeptAliveEveryTenSeconds() {
        f.seed = {me(true)};
        f.signIn();
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 1, 5000);
        QVERIFY(f.keepAwake->enabled);
        const auto& request = f.server->requests().last();
        QCOMPARE(request.query, QByteArray("key=op-7&serviceId=5&accountId=3"));
        // The presence request identifies the operator by its query alone, although signIn() has
        // set a token for the API.
        QVERIFY(!request.hasHeader("Authorization"));

        // The server sees the request before the service has its answer, so the count of 1 above
        // does not yet mean that a timer is running.
        QTRY_COMPARE_WITH_TIMEOUT(f.time->activeTimers(), 1, 5000);
        // One millisecond short of the period: still one request. The next millisecond completes
        // 10,000 and brings the second, and another full period the third.
        f.time->advance(9'999);
        QCoreApplication::processEvents();
        QCOMPARE(f.keepAliveRequests(), 1);
        f.time->advance(1);
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 2, 5000);
        f.time->advance(10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 3, 5000);
    }

    // Each row breaks one of the two conditions and keeps the other, which shows that either alone
    // is enough to prevent the keep-alive.
    void nothingWithoutRealOnlineOrWhileOffline_data() {
        QTest::addColumn<qint64>("realOnline");
        QTest::addColumn<bool>("ownOnline");
        QTest::newRow("real_online 0, online") << qint64(0) << true;
        QTest::newRow("real_online 1, offline") << qint64(1) << false;
    }
    void nothingWithoutRealOnlineOrWhileOffline() {
        QFETCH(qint64, realOnline);
        QFETCH(bool, ownOnline);
        f.realOnline = realOnline;
        f.seed = {me(ownOnline)};
        f.signIn();
        // Three full periods, so a timer started by mistake would have had time to send.
        f.time->advance(30'000);
        f.deliver();
        QCOMPARE(f.keepAliveRequests(), 0);
        QCOMPARE(f.keepAwake->enables, 0);
        QVERIFY(!service->isKeepingAlive());
    }

    void ownRecordGoingOfflineStopsAndOnlineRestarts() {
        f.seed = {me(true)};
        f.signIn();
        QTRY_COMPARE_WITH_TIMEOUT(f.time->activeTimers(), 1, 5000);

        setOwnStatus(false);
        QVERIFY(!f.keepAwake->enabled);
        QCOMPARE(f.time->activeTimers(), 0);
        // Six periods pass with the count still at 1, the request from the sign-in.
        f.time->advance(60'000);
        f.deliver();
        QCOMPARE(f.keepAliveRequests(), 1);

        setOwnStatus(true);
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 2, 5000);  // at once
        QVERIFY(f.keepAwake->enabled);
        QTRY_COMPARE_WITH_TIMEOUT(f.time->activeTimers(), 1, 5000);
        // The restart begins a full new period: the second request went out at the change to
        // online, and the third follows 10 seconds later.
        f.time->advance(10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 3, 5000);
    }

    void signOutStopsIt() {
        f.seed = {me(true)};
        f.signIn();
        QTRY_COMPARE_WITH_TIMEOUT(f.time->activeTimers(), 1, 5000);
        f.signOut();
        QVERIFY(!service->isKeepingAlive());
        QVERIFY(!f.keepAwake->enabled);
        QCOMPARE(f.time->activeTimers(), 0);
        f.time->advance(60'000);
        f.deliver();
        QCOMPARE(f.keepAliveRequests(), 1);
    }

    // A stop that comes while the first request waits for its answer: no timer afterwards,
    // whether the stop is the own record going offline or the sign-out.
    void stopDuringTheFirstRequestLeavesNoTimer_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("offline") << false;
        QTest::newRow("sign-out") << true;
    }
    void stopDuringTheFirstRequestLeavesNoTimer() {
        QFETCH(bool, signOut);
        // Replaces the immediate answer from setUp(), so that the stop can fall between request
        // and answer.
        f.server->on("GET", "/operator/setOnline",
                     ScriptedAnswer{200, "OK", {}, "{}", /*delayMs=*/500});
        // Puts the 500 ms delay on the virtual clock: the answer stays away until the test
        // advances the time, however long the steps between take.
        f.server->setTimeSource(f.time.get());
        f.seed = {me(true)};
        f.signIn();
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 1, 5000);
        if (signOut)
            f.signOut();
        else
            setOwnStatus(false);
        f.time->advance(500);  // the answer comes
        f.deliver();
        // Six more periods would expose a timer armed by the late answer.
        f.time->advance(60'000);
        f.deliver();
        QCOMPARE(f.keepAliveRequests(), 1);
        QVERIFY(!service->isKeepingAlive());
        QVERIFY(!f.keepAwake->enabled);
    }

    void twoStartsKeepOneTimer() {
        f.seed = {me(true)};
        f.signIn();
        QTRY_COMPARE_WITH_TIMEOUT(f.time->activeTimers(), 1, 5000);
        // A second sign-in announcement while running starts nothing more.
        f.app->eventBus().fire(
            UserAuthEvent{f.app->appData()->user(), f.app->appData()->service()});
        f.deliver();
        // Two timers would both fire in this period and bring the count to 3. The poll could pass
        // on its way there, so the number of active timers is checked as well.
        f.time->advance(10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 2, 5000);
        QCOMPARE(f.time->activeTimers(), 1);
    }

    void answerThatIsNotAnObjectKeepsItRunning() {
        // The body is valid JSON, but a string instead of an object. It must not end the
        // keep-alive, so a second request is still due after 10 seconds.
        f.server->on("GET", "/operator/setOnline", ScriptedAnswer::text(200, "\"ok\""));
        f.seed = {me(true)};
        f.signIn();
        QTRY_COMPARE_WITH_TIMEOUT(f.time->activeTimers(), 1, 5000);
        f.time->advance(10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.keepAliveRequests(), 2, 5000);
    }

    void widgetLookUps() {
        // The set-up keys widgets by text while the look-ups take numbers. Widget 1 is enabled, 2
        // is present but disabled, and 3 is missing, which has to count as disabled.
        f.clientSetUp["chat_widgets"] = {
            {"1", {{"id", 1}, {"name", "A"}, {"site", "a.example"}, {"is_enabled", 1}}},
            {"2", {{"id", 2}, {"name", "B"}, {"site", "b.example"}, {"is_enabled", 0}}},
        };
        f.clientSetUp["chat_widget_settings"] = {{"1", {{"message_sound", "chat3"}}}};
        // Widget 2 has an integration although it is disabled, and widget 1 is the reverse, so the
        // two look-ups cannot be mistaken for one another.
        f.clientSetUp["chat_widget_ids_with_integrations"] = nlohmann::ordered_json::array({2});

        QVERIFY(!service->widgetIsEnabled(1));  // no client set-up yet
        QVERIFY(!service->getWidgetSettings(1));
        f.signIn();
        QVERIFY(f.app->client());
        QVERIFY(service->widgetIsEnabled(1));
        QVERIFY(!service->widgetIsEnabled(2));
        QVERIFY(!service->widgetIsEnabled(3));
        QVERIFY(service->integrationIsEnabled(2));
        QVERIFY(!service->integrationIsEnabled(1));
        QCOMPARE(service->getWidgetSettings(1)->messageSound(), "chat3");
        QVERIFY(!service->getWidgetSettings(2));
    }
};

QTEST_GUILESS_MAIN(TstAppService)
#include "tst_app_service.moc"
