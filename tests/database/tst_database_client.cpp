#include <QSignalSpy>
#include <QTest>

#include "core/infrastructure/firebase/client/DatabaseClient.h"
#include "core/infrastructure/firebase/client/DatabaseError.h"
#include "support/FakeRealtimeDatabase.h"
#include "support/JsonCompare.h"
#include "support/RunTask.h"
#include "support/VirtualTime.h"

namespace {

// What a listener heard, one line per callback: "added k {json}", "ready", ...
struct Heard {
    QStringList lines;

    ChildListener listener(ChildListener::Mode mode = ChildListener::Mode::AllChildren) {
        ChildListener out;
        out.mode = mode;
        out.added = [this](const QString& key, const Json& value) {
            lines << "added " + key + ' ' + QString::fromStdString(value.dump());
        };
        out.changed = [this](const QString& key, const Json& value) {
            lines << "changed " + key + ' ' + QString::fromStdString(value.dump());
        };
        out.removed = [this](const QString& key, const Json&) {
            lines << "removed " + key;
        };
        out.ready = [this] {
            lines << "ready";
        };
        out.cancelled = [this](const QString& reason) {
            lines << "cancelled " + reason;
        };
        return out;
    }
};

QString errorOf(const std::shared_ptr<TaskProbe<bool>>& probe) {
    return probe->errorText();
}

}  // namespace

class TstDatabaseClient : public QObject {
    Q_OBJECT

    struct Harness {
        VirtualTime time;
        FakeRealtimeDatabase db;
        std::unique_ptr<DatabaseClient> client;
        bool listening = false;

        Harness() {
            db.setTimeSource(&time);
            listening = db.listen();
            db.acceptCustomToken(QStringLiteral("custom-1"));
            DatabaseClientOptions options;
            options.databaseUrl = db.url();
            options.apiKey = QStringLiteral("web-key");
            options.authEndpoints = CloudAuthEndpoints::forEmulatorHost(db.authHost());
            options.time = &time;
            client = std::make_unique<DatabaseClient>(options);
        }

        bool signIn() {
            if (!listening)
                return false;
            auto done = runTask(client->auth().signInWithCustomToken(QStringLiteral("custom-1")));
            return done->done && !done->error;
        }
    };

private slots:
    void signInOnceAndEveryCallCarriesTheToken() {
        Harness h;
        QVERIFY(h.signIn());
        QCOMPARE(h.db.signIns(), 1);
        const auto& signIn = h.db.requests().first();
        QCOMPARE(signIn.query, QByteArray("key=web-key"));
        QCOMPARE_JSON(signIn.json()["token"], "custom-1");
        QCOMPARE_JSON(signIn.json()["returnSecureToken"], true);

        h.db.setValue("a", 1);
        auto read = runTask(h.client->get("a"));
        QVERIFY(read->done);
        QCOMPARE_JSON(*read->value, Json(1));
        QVERIFY(h.db.requests().last().query.contains("auth=id-token-1"));
    }

    void refusedSignInFailsAndReadsAreRefused() {
        Harness h;
        auto signIn = runTask(h.client->auth().signInWithCustomToken(QStringLiteral("forged")));
        QVERIFY(signIn->done);
        QVERIFY(signIn->error);
        QVERIFY2(errorOf(signIn).contains("INVALID_CUSTOM_TOKEN"), qPrintable(errorOf(signIn)));
        QVERIFY(!h.client->auth().isSignedIn());
        auto read = runTask(h.client->get("a"));
        QVERIFY(read->error);
        QVERIFY(read->errorText().contains("401"));
    }

    void tokenRefreshedBeforeItExpires() {
        Harness h;
        h.db.setTokenLifetime(600);
        QVERIFY(h.signIn());
        h.time.advance(4 * 60 * 1000);  // six minutes left: still good
        QVERIFY(!runTask(h.client->get("a"))->error);
        QCOMPARE(h.db.refreshes(), 0);
        h.time.advance(2 * 60 * 1000);  // within the margin
        QVERIFY(!runTask(h.client->get("a"))->error);
        QCOMPARE(h.db.refreshes(), 1);
        const auto& refresh = h.db.requests().at(h.db.requests().size() - 2);
        QCOMPARE(refresh.body, QByteArray("grant_type=refresh_token&refresh_token=refresh-1"));
        QCOMPARE(refresh.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(h.db.requests().last().query.contains("auth=id-token-2"));
    }

    void writesOfEveryShape() {
        Harness h;
        QVERIFY(h.signIn());
        Json message = Json::parse(R"({"text":"hi"})");
        message["sentAt"] = serverTimestamp();
        QVERIFY(!runTask(h.client->set("chat-messages/c1/m1", message))->error);
        QVERIFY(!runTask(h.client->update(
                             "chats/c1",
                             Json::parse(R"({"lastMessage/status":"read","unreadCount":0})")))
                     ->error);
        QVERIFY(
            !runTask(h.client->update("chats/c1", Json::parse(R"({"userText/op1":null})")))->error);
        QVERIFY(!runTask(h.client->remove("chat-messages/c1/m1"))->error);
        QCOMPARE(h.db.calls(),
                 (QStringList{"PUT /chat-messages/c1/m1.json", "PATCH /chats/c1.json",
                              "PATCH /chats/c1.json", "DELETE /chat-messages/c1/m1.json"}));
        for (const auto& request : h.db.requests().mid(1))
            QVERIFY(request.query.contains("print=silent"));
        QCOMPARE_JSON(h.db.requests().at(1).json()["sentAt"],
                      Json::parse(R"({".sv":"timestamp"})"));
        QCOMPARE_JSON(h.db.value("chats/c1"),
                      Json::parse(R"({"lastMessage":{"status":"read"},"unreadCount":0})"));
        QCOMPARE_JSON(h.db.value("chat-messages"), Json());

        QVERIFY(!runTask(h.client->set("x", message))->error);
        QCOMPARE_JSON(h.db.value("x/sentAt"), Json(h.time.nowMs()));
    }

    void failedWriteNamesNoCredential() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.failWrites(403);
        auto write = runTask(h.client->set("chats/c1/x", 1));
        QVERIFY(write->error);
        const QString text = write->errorText();
        QVERIFY2(text.contains("403") && text.contains("/chats/c1/x.json"), qPrintable(text));
        QVERIFY2(!text.contains("auth") && !text.contains("id-token"), qPrintable(text));
    }

    void redirectsFollowedForReadsWritesAndStreams() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.setRedirect(true);
        h.db.setValue("list", Json::parse(R"({"a":1})"));
        QCOMPARE_JSON(*runTask(h.client->get("list"))->value, Json::parse(R"({"a":1})"));
        QVERIFY(!runTask(h.client->update("list", Json::parse(R"({"b":2})")))->error);
        QCOMPARE_JSON(h.db.value("list/b"), Json(2));
        Heard heard;
        auto registration = h.client->listen("list", heard.listener());
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines, (QStringList{"added a 1", "added b 2", "ready"}),
                                  5000);
        QCOMPARE(h.db.streams().size(), 1);
        QCOMPARE(h.db.streams().first()->token, QStringLiteral("id-token-1"));
    }

    void conditionalWriteKeepsAConcurrentWriter() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.setValue("chats/c1/operators", Json::parse(R"(["op1"])"));
        // Between our read and our write, another operator joins.
        h.db.beforeConditionalWrite = [&] {
            h.db.setValue("chats/c1/operators", Json::parse(R"(["op1","op3"])"));
        };
        auto join =
            runTask(h.client->setConditionally("chats/c1/operators", [](const Json& current) {
                Json next = current.is_array() ? current : Json::array();
                next.push_back("op2");
                return std::optional<Json>(next);
            }));
        QVERIFY2(!join->error, qPrintable(join->errorText()));
        QCOMPARE_JSON(h.db.value("chats/c1/operators"), Json::parse(R"(["op1","op3","op2"])"));
        QCOMPARE(h.db.calls("PUT").size(), 2);  // the first lost on its ETag
        QVERIFY(h.db.requests().last().hasHeader("if-match"));
    }

    void listenerHearsChangesOnceAndStopsWhenCancelled() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.setValue("chats", Json::parse(R"({"c1":{"n":1},"c2":{"n":2}})"));
        Heard heard;
        auto registration = h.client->listen("chats", heard.listener());
        QCOMPARE(heard.lines, QStringList());  // never inside listen()
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 3, 5000);
        QCOMPARE(heard.lines, (QStringList{R"(added c1 {"n":1})", R"(added c2 {"n":2})", "ready"}));
        heard.lines.clear();

        h.db.updateValues("chats", Json::parse(R"({"c1/n":5,"c3":{"n":3},"c2":null})"));
        h.db.sendKeepAlive();
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 3, 5000);
        QCOMPARE(heard.lines,
                 (QStringList{R"(changed c1 {"n":5})", R"(added c3 {"n":3})", "removed c2"}));

        // A second listener on the same place shares the stream and starts from the cache.
        Heard second;
        auto again = h.client->listen("chats", second.listener(ChildListener::Mode::LastChild));
        QTRY_COMPARE_WITH_TIMEOUT(second.lines, (QStringList{R"(added c3 {"n":3})", "ready"}),
                                  5000);
        QCOMPARE(h.db.streams().size(), 1);

        registration.cancel();
        registration.cancel();
        heard.lines.clear();
        h.db.setValue("chats/c4", Json::parse(R"({"n":4})"));
        QTRY_COMPARE_WITH_TIMEOUT(second.lines.size(), 3, 5000);
        QCOMPARE(heard.lines, QStringList());
        again.cancel();
        QCOMPARE(h.client->streamPaths(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 0, 5000);
    }

    void lastChildReportsTheNewestThenEveryLaterOne() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.setValue("chat-messages/c1",
                      Json::parse(R"({"-Nb":{"t":"b"},"-Na":{"t":"a"},"-Nc":{"t":"c"}})"));
        Heard heard;
        auto registration =
            h.client->listen("chat-messages/c1", heard.listener(ChildListener::Mode::LastChild));
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines, (QStringList{R"(added -Nc {"t":"c"})", "ready"}),
                                  5000);
        heard.lines.clear();
        // Several in one write: each one is reported.
        h.db.updateValues("chat-messages/c1", Json::parse(R"({"-Nd":{"t":"d"},"-Ne":{"t":"e"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 2, 5000);
        QCOMPARE(heard.lines, (QStringList{R"(added -Nd {"t":"d"})", R"(added -Ne {"t":"e"})"}));
    }

    void droppedStreamReconnectsAndMissesNothing() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.setValue("users", Json::parse(R"({"u1":{"n":1},"u2":{"n":2},"u3":{"n":3}})"));
        Heard heard;
        auto registration = h.client->listen("users", heard.listener());
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 4, 5000);
        heard.lines.clear();

        h.db.dropStreams();
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 0, 5000);
        QTest::qWait(20);  // let the client see the connection end
        // While the link is down: one removed, one changed, one added.
        h.db.setValue("users/u1", nullptr);
        h.db.setValue("users/u2/n", 20);
        h.db.setValue("users/u4", Json::parse(R"({"n":4})"));
        QCOMPARE(heard.lines, QStringList());
        h.time.advance(30'000);  // past any reconnection delay
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 3, 5000);
        QCOMPARE(heard.lines,
                 (QStringList{"removed u1", R"(changed u2 {"n":20})", R"(added u4 {"n":4})"}));
        QCOMPARE(h.db.streams().size(), 1);
    }

    void authRevokedRefreshesAndReconnectsWithoutRepeats() {
        Harness h;
        QVERIFY(h.signIn());
        h.db.setValue("chats", Json::parse(R"({"c1":{"n":1}})"));
        Heard heard;
        auto registration = h.client->listen("chats", heard.listener());
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 2, 5000);
        heard.lines.clear();

        h.db.revokeTokens();
        QTRY_COMPARE_WITH_TIMEOUT(h.db.refreshes(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 1, 5000);
        QCOMPARE(h.db.streams().first()->token, QStringLiteral("id-token-2"));
        h.db.setValue("chats/c2", Json::parse(R"({"n":2})"));
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 1, 5000);
        QCOMPARE(heard.lines, QStringList{R"(added c2 {"n":2})"});
    }

    void silentStreamIsReopened() {
        Harness h;
        QVERIFY(h.signIn());
        Heard heard;
        auto registration = h.client->listen("chats", heard.listener());
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines, QStringList{"ready"}, 5000);
        const int opened = h.db.calls("GET").size();
        h.time.advance(60'000);
        h.db.sendKeepAlive();
        QTest::qWait(20);
        h.time.advance(60'000);  // the keep-alive kept it open so far
        QCOMPARE(h.db.calls("GET").size(), opened);
        h.time.advance(40'000);  // silent past the limit
        QTRY_COMPARE_WITH_TIMEOUT(h.db.calls("GET").size(), opened + 1, 5000);
        QCOMPARE(heard.lines, QStringList{"ready"});
    }

    void cancelEndsTheListenerForGood() {
        Harness h;
        QVERIFY(h.signIn());
        Heard heard;
        auto registration = h.client->listen("secret", heard.listener());
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines, QStringList{"ready"}, 5000);
        h.db.cancelStreams("secret");
        QTRY_COMPARE_WITH_TIMEOUT(heard.lines.size(), 2, 5000);
        QCOMPARE(heard.lines.last(), QStringLiteral("cancelled Permission denied"));
        const int opened = h.db.calls("GET").size();
        h.time.advance(60'000);
        QTest::qWait(20);
        QCOMPARE(h.db.calls("GET").size(), opened);
    }

    void manyStreamsDoNotHoldUpWrites() {
        Harness h;
        QVERIFY(h.signIn());
        std::vector<ListenerRegistration> registrations;
        for (int i = 0; i < 14; ++i)
            registrations.push_back(
                h.client->listen(QStringLiteral("chat-messages/c%1").arg(i), {}));
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 14, 5000);
        auto write = runTask(h.client->set("chats/c1/n", 1), 3000);
        QVERIFY(write->done);
        QVERIFY(!write->error);
    }
};

QTEST_GUILESS_MAIN(TstDatabaseClient)
#include "tst_database_client.moc"
