/*
 * Checks how sign-in and joined chats turn into analytics reports when AppController::init() wires
 * the services, instead of the test creating them. start() registers a RecordingCrashReporter
 * before it runs init(), so that a failed activation ends up in a list the test can read. The fake
 * analytics client logs profiles and events in the order of their arrival, and the tests compare
 * that whole log.
 */
#include <QTest>

#include "SignedInFixture.h"
#include "core/crash/CrashReporter.h"
#include "domains/app/services/AppService.h"
#include "domains/app/services/MetricaService.h"
#include "domains/chat/events/ChatJoinedEvent.h"

namespace {

class RecordingCrashReporter final : public CrashReporter {
public:
    QStringList reports;
    void capture(const QString& message, const QString& where) override {
        // Puts the place before the message, so an entry reads "where: message".
        reports << where + QStringLiteral(": ") + message;
    }
};

}  // namespace

// Analytics through AppController.init(), with the fake analytics client.
class TstMetricaService : public QObject {
    Q_OBJECT

    SignedInFixture f;
    RecordingCrashReporter* crashes = nullptr;

    void start(const QString& key) {
        QVERIFY(f.setUp(key));
        // Registered under the CrashReporter interface, so that a look-up by that type finds it;
        // the cast gives the test access to the recorded list.
        crashes = static_cast<RecordingCrashReporter*>(Registry::instance().put<CrashReporter>(
            std::make_unique<RecordingCrashReporter>(), {}, true));
        QCoro::waitFor(f.app->init());
    }

private slots:
    void cleanup() { f.tearDown(); }

    void initRegistersTheServicesBeforeTheSignInStarts() {
        start("metrica-key");
        QVERIFY(Registry::instance().find<MetricaService>());
        QVERIFY(Registry::instance().find<AppService>());
        QCOMPARE(f.analytics->activatedWith, QStringList{"metrica-key"});
    }

    void signInAndJoinedChatsAreReported() {
        start("metrica-key");
        f.signIn();
        using Attribute = AnalyticsClient::Attribute;
        QCOMPARE(f.analytics->profiles.size(), 1);
        // Ties each attribute to its source in the sign-in answer: the name of the service, the
        // full name and the e-mail address of the user. The order is part of the comparison.
        QCOMPARE(f.analytics->profiles[0],
                 (QList<Attribute>{{Attribute::Kind::Text, "Компания", "Shop"},
                                   {Attribute::Kind::Text, "ФИО", "Anna Petrova"},
                                   {Attribute::Kind::Name, "", "anna@example.com"}}));
        f.app->eventBus().fire(ChatJoinedEvent{});
        f.deliver();
        // The profile with the user's id comes first, then the event for the sign-in, and last the
        // one for the joined chat.
        QCOMPARE(f.analytics->log, QStringList({"profile id 7", "event Вход в приложение",
                                                "event Подключение к чату"}));
        QVERIFY(crashes->reports.isEmpty());
    }

    void withoutAKeyNothingIsActivatedOrReported() {
        start("");
        f.signIn();
        f.app->eventBus().fire(ChatJoinedEvent{});
        f.deliver();
        QVERIFY(f.analytics->activatedWith.isEmpty());
        QVERIFY(f.analytics->log.isEmpty());
        QVERIFY(crashes->reports.isEmpty());
    }

    void aFailedActivationIsReportedAndSubscribesNothing() {
        QVERIFY(f.setUp("metrica-key"));
        crashes = static_cast<RecordingCrashReporter*>(Registry::instance().put<CrashReporter>(
            std::make_unique<RecordingCrashReporter>(), {}, true));
        // Has to be set between setUp(), which creates the fake client, and init(), which
        // activates it; start() does both in one go and leaves no room for this.
        f.analytics->failActivation = true;
        QCoro::waitFor(f.app->init());
        QVERIFY(Registry::instance().find<AppService>());  // the rest goes on
        f.signIn();
        // The sign-in would give a profile and an event if the service had subscribed, so an empty
        // log shows that it did not.
        QVERIFY(f.analytics->log.isEmpty());
        // One report for the activation and none from the sign-in after it.
        QCOMPARE(crashes->reports.size(), 1);
        QVERIFY(crashes->reports[0].contains("analytics refused the key"));
    }
};

QTEST_GUILESS_MAIN(TstMetricaService)
#include "tst_metrica_service.moc"
