#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <stdexcept>

#include "core/async/Detach.h"
#include "core/crash/SentryCrashReporter.h"
#include "core/registry/Registry.h"
#include "support/FakeHttpServer.h"

namespace {

struct Envelope {
    QJsonObject header;
    QJsonObject item;
    QJsonObject event;
};

Envelope readEnvelope(const QByteArray& body) {
    const QList<QByteArray> lines = body.split('\n');
    return {QJsonDocument::fromJson(lines.value(0)).object(),
            QJsonDocument::fromJson(lines.value(1)).object(),
            QJsonDocument::fromJson(lines.value(2)).object()};
}

QCoro::Task<> failLater(const char* what) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    throw std::runtime_error(what);
}

}  // namespace

class TstCrashReporter : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void parsesDsn_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("envelopeUrl");  // empty: refused
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "https://abc@o1.ingest.example.test/42"
                               << "https://o1.ingest.example.test/api/42/envelope/"
                               << "abc";
        QTest::newRow("path and port") << "https://abc:secret@crash.test:9000/sub/7"
                                       << "https://crash.test:9000/sub/api/7/envelope/"
                                       << "abc";
        QTest::newRow("no key") << "https://crash.test/7"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://abc@crash.test/"
                                    << ""
                                    << "";
        QTest::newRow("other scheme") << "ftp://abc@crash.test/7"
                                      << ""
                                      << "";
        QTest::newRow("not a url") << "not a dsn"
                                   << ""
                                   << "";
    }

    void parsesDsn() {
        QFETCH(QString, dsn);
        QFETCH(QString, envelopeUrl);
        QFETCH(QString, key);
        const auto parsed = SentryCrashReporter::parseDsn(dsn);
        QCOMPARE(parsed.has_value(), !envelopeUrl.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->envelopeUrl.toString(), envelopeUrl);
            QCOMPARE(parsed->publicKey, key);
        }
    }

    // An error thrown in a task nobody awaits reaches the service with the build's tags and
    // the operator signed in at that moment; after sign-out a report carries no user.
    void guardSendsDetachedErrorsWithTagsAndTheCurrentUser() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("POST", "/api/5/envelope/", ScriptedAnswer::json(200, {{"id", "x"}}));
        const QString dsn =
            QString("http://public-key@127.0.0.1:%1/5").arg(server.baseUrl().port());
        auto* reporter = new SentryCrashReporter({dsn, 1.0, "2.3.1", "57"});
        Registry::instance().put<CrashReporter>(std::unique_ptr<CrashReporter>(reporter));
        std::optional<CrashUser> signedIn = CrashUser{"1017", "op@example.test"};
        reporter->setUserSource([&] { return signedIn; });

        QTest::ignoreMessage(QtCriticalMsg, "error in chat load : socket went away");
        detach(failLater("socket went away"), "chat load");
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 5000);

        const auto& request = server.requests().at(0);
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, "/api/5/envelope/");
        QCOMPARE(request.header("content-type"), "application/x-sentry-envelope");
        const QByteArray auth = request.header("x-sentry-auth");
        QVERIFY2(auth.startsWith("Sentry sentry_version=7,"), auth);
        QVERIFY2(auth.contains("sentry_key=public-key"), auth);

        const Envelope first = readEnvelope(request.body);
        QCOMPARE(first.header.value("event_id"), first.event.value("event_id"));
        QCOMPARE(first.item.value("type"), "event");
        QCOMPARE(first.item.value("length").toInt(), request.body.split('\n').value(2).size());
        QCOMPARE(first.event.value("tags").toObject(),
                 QJsonObject({{"release", "2.3.1"}, {"version", "2.3.1"}, {"build", "57"}}));
        QCOMPARE(first.event.value("release"), "2.3.1");
        QCOMPARE(first.event.value("user").toObject(),
                 QJsonObject({{"id", "1017"}, {"email", "op@example.test"}}));
        const QJsonObject exception =
            first.event.value("exception").toObject().value("values").toArray().at(0).toObject();
        QCOMPARE(exception.value("value"), "socket went away");
        QCOMPARE(exception.value("type"), "chat load");

        signedIn.reset();
        QTest::ignoreMessage(QtCriticalMsg, "error in chat load : after sign-out");
        detach(failLater("after sign-out"), "chat load");
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 5000);
        const Envelope second = readEnvelope(server.requests().at(1).body);
        QVERIFY(!second.event.contains("user"));
        QVERIFY(second.event.value("event_id") != first.event.value("event_id"));
    }

    void withoutDsnNothingIsSent() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        auto* reporter = new SentryCrashReporter({QString(), 1.0, "1", "1"});
        QVERIFY(!reporter->isConfigured());
        QSignalSpy delivered(reporter, &SentryCrashReporter::delivered);
        reporter->capture("boom", "test");
        QCoreApplication::processEvents();
        QCOMPARE(delivered.count(), 0);
        QCOMPARE(server.requests().size(), 0);
        delete reporter;
    }

    void aRefusedReportIsLoggedWithoutTheKey() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("POST", "/api/5/envelope/", ScriptedAnswer::text(429, "slow down"));
        SentryCrashReporter reporter(
            {QString("http://k3y-value@127.0.0.1:%1/5").arg(server.baseUrl().port()), 1.0, "1",
             "1"});
        QSignalSpy delivered(&reporter, &SentryCrashReporter::delivered);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Crash report not delivered(?!.*k3y-value)"));
        reporter.capture("boom", "test");
        QVERIFY(delivered.wait(5000));
        QCOMPARE(delivered.at(0).at(0).toBool(), false);
    }

    void anUntrustedCertificateIsRefused() {
        FakeHttpServer server;
        QVERIFY(server.listenTls(SelfSignedCertificate::generate()));
        SentryCrashReporter reporter(
            {QString("https://key@127.0.0.1:%1/5").arg(server.baseUrl().port()), 1.0, "1", "1"});
        QSignalSpy delivered(&reporter, &SentryCrashReporter::delivered);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Crash report not delivered"));
        reporter.capture("boom", "test");
        QVERIFY(delivered.wait(5000));
        QCOMPARE(delivered.at(0).at(0).toBool(), false);
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCrashReporter)
#include "tst_crash_reporter.moc"
