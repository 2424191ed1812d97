/*
 * Runs FireDbService against a fake realtime database and checks three things: what it loads at
 * start, how later database changes reach its stored collections and counts, and the exact
 * requests its writes produce. A test builds a Harness, which seeds the fake with an account tree,
 * and calls init(), which signs the service in and waits for its streams to open. From there a
 * test either writes to the fake directly, as another client would, and polls the service until
 * the change has come in by stream, or runs a service operation and compares the requests the fake
 * recorded. Stream delivery is asynchronous, so checks that depend on it poll with a timeout
 * instead of comparing at once.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/controllers/LifeCycleController.h"
#include "core/infrastructure/firebase/service/FireDbService.h"
#include "core/registry/Registry.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "support/DatabaseAccount.h"
#include "support/FakeAppSession.h"
#include "support/FakeRealtimeDatabase.h"
#include "support/JsonCompare.h"
#include "support/RunTask.h"
#include "support/VirtualTime.h"

using Operation = std::function<QCoro::Task<>(FireDbService&)>;
// Lets the std::function be carried in a QVariant, which is how addColumn and QFETCH pass table
// values to writesOnTheWire.
Q_DECLARE_METATYPE(Operation)

namespace {

// Held without a leading slash: calls() removes u'/' + kRoot from request paths, and stream paths
// are compared with kRoot + "/chats" and the like.
const QString kRoot = databaseAccountRoot();

// Streams open in no fixed order, so their paths are compared as a set. A set also hides
// duplicates; the number of streams is checked separately, in Harness::init().
QSet<QString> pathSet(const QStringList& paths) {
    return QSet<QString>(paths.begin(), paths.end());
}

// Copies the fixture's visitor and gives it ids of its own, so that several can stand side by
// side: visitor(601) has apiVisitorId 601 and apiVisitId 9601.
Json visitor(int apiVisitorId) {
    Json out = chatServerFixtureAsAccountTree()["visitors"]["x"];
    out["apiVisitorId"] = apiVisitorId;
    out["apiVisitId"] = 9000 + apiVisitorId;
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests, apart from writesOnTheWire_data, which supplies the
// rows for writesOnTheWire. The tests build their own Harness, so database content and stored
// chats do not carry over from one to the next.
class TstFireDbService : public QObject {
    Q_OBJECT

    struct Harness {
        // Declaration order matters: members are destroyed in reverse, so the service goes before
        // the session, database and clock it was set up with, and events goes before the session
        // whose bus it subscribes to.
        VirtualTime time;
        FakeRealtimeDatabase db;
        FakeAppSession session;
        std::unique_ptr<FireDbService> service;
        EventStorage events{session.bus};
        QStringList log;
        // The constructor cannot return a failure, so the result of listen() is kept here and
        // init() reports it.
        bool listening = false;

        explicit Harness(bool visitorsEnabled = true,
                         Json tree = chatServerFixtureAsAccountTree()) {
            // The fake and the service are given the same clock, so both sides agree on the
            // current time.
            db.setTimeSource(&time);
            listening = db.listen();
            // The token init() passes by default. refusedSignInFailsInit passes a different one to
            // have the sign-in turned down.
            db.acceptCustomToken(QStringLiteral("custom-token"));
            db.setValue(kRoot, std::move(tree));
            session.data = databaseAppData(QStringLiteral("op1"), visitorsEnabled);
            DatabaseClientOptions options;
            options.databaseUrl = db.url();
            options.apiKey = QStringLiteral("web-key");
            // Sign-in is directed at the fake as well, so its requests land in db.requests() too,
            // and calls() has to filter them out.
            options.authEndpoints = CloudAuthEndpoints::forEmulatorHost(db.authHost());
            service = std::make_unique<FireDbService>(session, time, options);
            events.on<ChatCreatedEvent>([this](const ChatCreatedEvent& e) {
                log << "created " + e.chat.key().value_or(QString());
            });
            events.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent& e) {
                log << "updated " + e.chat.key().value_or(QString());
            });
        }

        // Signs in, loads, and returns true once the expected streams are open. It returns false
        // if the fake is not listening, if the service's init fails or does not finish in time, or
        // if the streams do not appear within 5 seconds. Tests wrap it in QVERIFY, since the
        // collections are not filled before it succeeds.
        bool init(const QString& token = QStringLiteral("custom-token")) {
            if (!listening)
                return false;
            auto running = runTask(service->init(token), 10000);
            if (running->error)
                qWarning().noquote() << running->errorText();
            if (!running->done || running->error)
                return false;
            // The collections read first are listened to once read: wait for their streams.
            const int collections = session.data->user().onlineVisitorEnabled() == 1 ? 6 : 4;
            // Six streams with visitor rights: users, user-keys, quick-answers, chats,
            // visitors-keys and visitors. Without them the last two are absent, leaving four. The
            // match is exact, so one stream too many fails as well.
            return QTest::qWaitFor([&] { return db.streams().size() == collections; }, 5000);
        }

        // The database calls made from `from` on, relative to the account's subtree.
        QStringList calls(qsizetype from = 0) const {
            // Turns the recorded requests into short lines such as "GET /chats/c1". Pass the
            // request count taken before an operation as from to see just what that operation
            // sent.
            QStringList out;
            const auto& all = db.requests();
            for (qsizetype i = from; i < all.size(); ++i) {
                const auto& request = all[i];
                // Sign-in requests are left out, so the list holds database traffic alone.
                if (request.path.contains("googleapis.com"))
                    continue;
                // Decodes the path, then strips the account root and the .json suffix, so expected
                // values do not depend on where the account lives.
                QString line = QString::fromLatin1(request.method) + u' ' +
                               QUrl::fromPercentEncoding(request.path)
                                   .remove(u'/' + kRoot)
                                   .remove(QStringLiteral(".json"));
                // A stream is a GET that accepts text/event-stream. Dropping the first four
                // characters, "GET ", turns "GET /chats" into "LISTEN /chats", so a filter on ^GET
                // finds plain reads alone.
                if (request.header("accept").contains("text/event-stream"))
                    line = QStringLiteral("LISTEN ") + line.mid(4);
                // The body is appended as sent, so an expected line also fixes the order of the
                // JSON members and the absence of spaces.
                if (!request.body.isEmpty())
                    line += u' ' + QString::fromUtf8(request.body);
                out << line;
            }
            return out;
        }
    };

private slots:
    // Four collections are fetched with a GET, while user-keys and quick-answers get their content
    // from the first value of their streams. That makes four reads but six streams.
    void loadsTheAccountsSubtree() {
        Harness h;
        QVERIFY(h.init());
        QCOMPARE(h.service->servicePath(), kRoot);
        QCOMPARE(h.db.signIns(), 1);
        const QStringList calls = h.calls();
        // One read of each collection that is read before it is listened to; they go out
        // together, so they may arrive in any order.
        QStringList reads = calls.filter(QRegularExpression("^GET"));
        reads.sort();
        QCOMPARE(reads,
                 (QStringList{"GET /chats", "GET /users", "GET /visitors", "GET /visitors-keys"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            pathSet(h.db.streamPaths()),
            (QSet<QString>{kRoot + "/users", kRoot + "/user-keys", kRoot + "/quick-answers",
                           kRoot + "/chats", kRoot + "/visitors-keys", kRoot + "/visitors"}),
            5000);
        // With a single sign-in, all streams must carry the first token that was issued.
        for (const auto* stream : h.db.streams())
            QCOMPARE(stream->token, h.db.issuedTokens().first());

        QCOMPARE(h.service->users().keys(), (QList<QString>{"op1", "op2", "v1", "v2"}));
        QCOMPARE(h.service->chats().keys(), (QList<QString>{"c1", "c2"}));
        QCOMPARE(h.service->userKeys().keys(), QList<qint64>{7});
        QCOMPARE(h.service->fastMessages().keys(), (QList<qint64>{3, 4}));
        // Visitors are stored under their apiVisitorId as a string, not under the child name: the
        // fixture's "x" appears as "501".
        QCOMPARE(h.service->visitors().keys(), QList<QString>{"501"});
        QCOMPARE(h.service->visitorKeys().value("501").value("online"), QStringLiteral("true"));
        // Classified with the widget assignments in place, whenever their stream answered.
        QCOMPARE(h.service->counts().my(), 1ll);
        QCOMPARE(h.service->counts().lost(), 1ll);
        QCOMPARE(h.service->counts().visitors(), 1ll);
    }

    // The seeded tree still contains visitors, so an empty result shows that they were not
    // requested. The search for "visitor" covers reads and streams of both visitors and
    // visitors-keys.
    void withoutVisitorRightsNoVisitorReadsOrStreams() {
        Harness h(false);
        QVERIFY(h.init());
        QVERIFY(!h.calls().join(' ').contains("visitor"));
        QVERIFY(h.service->visitors().isEmpty());
        QCOMPARE(h.service->counts().visitors(), 0ll);
    }

    // calls() leaves out sign-in traffic, so an empty list means that no database read or stream
    // was attempted after the refusal.
    void refusedSignInFailsInit() {
        Harness h;
        QVERIFY(!h.init(QStringLiteral("someone-elses-token")));
        QCOMPARE(h.calls(), QStringList());
    }

    // The three visitors are seen twice, first by the read and then as the first value of the
    // stream. Counting by apiVisitorId keeps the total at 3 where counting arrivals would give 6.
    void visitorsCountedOnceByTheirApiId() {
        Json tree = chatServerFixtureAsAccountTree();
        tree["visitors"] = Json::object();
        tree["visitors"]["a"] = visitor(601);
        tree["visitors"]["b"] = visitor(602);
        tree["visitors"]["c"] = visitor(603);
        Harness h(true, tree);
        QVERIFY(h.init());
        QCOMPARE(h.service->counts().visitors(), 3ll);
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 6, 5000);
        QTest::qWait(50);  // the streams' first values arrive and change nothing
        QCOMPARE(h.service->counts().visitors(), 3ll);

        // Two arriving in one write are both counted; a removal finds the one stored.
        Json two = Json::object();
        two["d"] = visitor(604);
        two["e"] = visitor(605);
        h.db.updateValues(kRoot + "/visitors", two);
        QTRY_COMPARE_WITH_TIMEOUT(h.service->counts().visitors(), 5ll, 5000);
        // Writing null deletes the child. The path names "a", while the service stores that
        // visitor under "601", so the entry has to be found across the two keys; the count goes
        // from 5 to 4.
        h.db.setValue(kRoot + "/visitors/a", nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(h.service->counts().visitors(), 4ll, 5000);
        QVERIFY(!h.service->visitors().contains("601"));
        QVERIFY(h.service->visitors().contains("605"));
    }

    void chatListenersFollowChanges() {
        Harness h;
        QVERIFY(h.init());
        QTest::qWait(50);  // the streams' first values repeat what was read
        h.log.clear();
        Json chat = chatServerFixtureAsAccountTree()["chats"]["c2"];
        // The copy needs its own key and apiId, or it would still identify itself as c2.
        chat["key"] = "c3";
        chat["apiId"] = 103;
        h.db.setValue(kRoot + "/chats/c3", chat);
        // Changes one member below the chat, whereas the writes around it add and remove whole
        // chats.
        h.db.setValue(kRoot + "/chats/c2/unreadCount", 4);
        h.db.setValue(kRoot + "/chats/c1", nullptr);
        // The key list matches only after both the creation of c3 and the removal of c1 have
        // arrived.
        QTRY_COMPARE_WITH_TIMEOUT(h.service->chats().keys(), (QList<QString>{"c2", "c3"}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(h.service->getChat("c2")->unreadCount(), 4ll, 5000);
        QVERIFY(h.log.contains("created c3"));
    }

    // A change that sets some members of a stored chat reads just them into it, and the chat
    // stored is always the one its whole child reads as. A change that cannot be read leaves
    // the stored chat stale: the next change reads the whole child (else a later member would
    // turn a child that does not read into an accepted chat).
    void chatChangesReadAsTheWholeChild() {
        Harness h;
        QVERIFY(h.init());
        const QString c2 = kRoot + "/chats/c2";
        // The reference value: parses what the database holds at this moment, independently of the
        // changes the service has applied to its own copy.
        const auto whole = [&] {
            return fire::FireChat::fromSnapshot(QStringLiteral("c2"), h.db.value(c2), h.time);
        };
        // Some changes are meant to leave c2 untouched, which gives nothing to poll for. Waiting
        // for a later change of c1 proves the earlier ones were delivered. The number passed must
        // differ from what c1 already holds, or the wait ends at once.
        const auto settled = [&](int unread) {
            // A change of another chat on the same stream, delivered after the one before.
            h.db.setValue(kRoot + "/chats/c1/unreadCount", unread);
            return QTest::qWaitFor(
                [&] { return h.service->getChat("c1")->unreadCount() == unread; }, 5000);
        };
        // One update setting two members. Polling one of them is enough, because the comparison
        // with whole() then covers the entire chat.
        h.db.updateValues(c2, {{"unreadCount", 4}, {"status", "ended"}});
        QTRY_COMPARE_WITH_TIMEOUT(h.service->getChat("c2")->unreadCount(), 4ll, 5000);
        QCOMPARE(*h.service->getChat("c2"), whole());
        h.db.setValue(c2 + "/operators", Json::array({"op1", "op9"}));
        // Written at the parent with slashes in the keys, so the changes reach into c2 from one
        // level up. This is the last of the two writes, so seeing messagesCount 9 means the
        // operators have been delivered as well.
        h.db.updateValues(kRoot + "/chats", {{"c2/messagesCount", 9},
                                             {"c2/lastMessage",
                                              {{"key", "m3"},
                                               {"sender", "v2"},
                                               {"sentAt", 1700000002000},
                                               {"status", "sent"},
                                               {"text", "x"},
                                               {"type", "text"}}}});
        QTRY_COMPARE_WITH_TIMEOUT(h.service->getChat("c2")->messagesCount(), 9ll, 5000);
        QCOMPARE(*h.service->getChat("c2"), whole());

        // Taken as a copy, to compare against after further changes have been delivered.
        const fire::FireChat beforeFault = *h.service->getChat("c2");
        h.db.setValue(c2 + "/visitor", 5);  // no longer reads: skipped
        // Readable by itself, but the child as a whole is not while visitor is 5, so the stored
        // chat must stay at 9.
        h.db.setValue(c2 + "/messagesCount", 10);
        QVERIFY(settled(21));
        QCOMPARE(*h.service->getChat("c2"), beforeFault);
        // This write mentions visitor alone, yet messagesCount must become 10. That can only come
        // from reading the whole child again, as the change to 10 was skipped earlier.
        h.db.setValue(c2 + "/visitor", "v2");
        QTRY_COMPARE_WITH_TIMEOUT(h.service->getChat("c2")->messagesCount(), 10ll, 5000);
        QCOMPARE(*h.service->getChat("c2"), whole());

        h.db.setValue(c2 + "/lastMessage", nullptr);  // a member removed: the whole child
        QTRY_VERIFY_WITH_TIMEOUT(!h.service->getChat("c2")->lastMessage(), 5000);
        QCOMPARE(*h.service->getChat("c2"), whole());
    }

    // Removing the one user key takes my and lost from 1 to 0 without a chat being written, so the
    // counts must be recomputed when the keys change.
    void userKeyChangeReclassifies() {
        Harness h;
        QVERIFY(h.init());
        QCOMPARE(h.service->counts().my(), 1ll);
        h.db.setValue(kRoot + "/user-keys/7", nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(h.service->counts().my(), 0ll, 5000);
        QCOMPARE(h.service->counts().lost(), 0ll);
    }

    // Each row pairs an operation with the requests it must cause, in order. The operations are
    // stored as functions and run later, each against a newly loaded service.
    void writesOnTheWire_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("expected");
        using Op = Operation;
        // The server timestamp placeholder, which the database replaces with its own time when it
        // applies the write. It appears literally in the request bodies.
        const QString sv = R"({".sv":"timestamp"})";

        // The message is written first. The chat then gets a copy of it with its key added, and
        // its unread state is reset.
        QTest::newRow("text message: the chat's last message follows")
            << Op([](FireDbService& s) {
                   return s.createMessage("c1", "m9",
                                          Json::parse(R"({"type":"text","text":"hi"})"));
               })
            << QStringList{
                   R"(PATCH /chat-messages/c1/m9 {"type":"text","text":"hi","sentAt":)" + sv + "}",
                   R"(PATCH /chats/c1 {"lastMessage":{"type":"text","text":"hi","sentAt":)" + sv +
                       R"(,"key":"m9"},"unreadCount":0,"noAnswerRequired":true})"};
        QTest::newRow("system message: the chat stays")
            << Op([](FireDbService& s) {
                   return s.createMessage("c1", "m9",
                                          Json::parse(R"({"type":"system","text":"x"})"));
               })
            << QStringList{R"(PATCH /chat-messages/c1/m9 {"type":"system","text":"x","sentAt":)" +
                           sv + "}"};
        // Passing a key makes sendMessage an edit. It reads the stored message, replaces the text,
        // keeps sender, status and sentAt, and adds editedAt. It then reads the chat, and since m2
        // is its last message, the copy there is rewritten too.
        QTest::newRow("editing the last message rewrites the chat's")
            << Op([](FireDbService& s) {
                   return s.sendMessage("c1", Json::parse(R"({"type":"text","text":"hey"})"),
                                        QStringLiteral("m2"));
               })
            << QStringList{
                   "GET /chat-messages/c1/m2",
                   R"(PATCH /chat-messages/c1/m2 {"type":"text","text":"hey","sender":"op1","status":"sent","sentAt":1700000001000,"editedAt":)" +
                       sv + "}",
                   "GET /chats/c1",
                   R"(PATCH /chats/c1 {"lastMessage":{"type":"text","text":"hey","sender":"op1","status":"sent","sentAt":1700000001000,"editedAt":)" +
                       sv + R"(,"key":"m2"}})"};
        // The same steps for m1, but the chat's last message is a different one, so the sequence
        // ends after the chat has been read.
        QTest::newRow("editing an older message leaves the chat")
            << Op([](FireDbService& s) {
                   return s.sendMessage("c1", Json::parse(R"({"type":"text","text":"hey"})"),
                                        QStringLiteral("m1"));
               })
            << QStringList{
                   "GET /chat-messages/c1/m1",
                   R"(PATCH /chat-messages/c1/m1 {"type":"text","text":"hey","sender":"op1","status":"sent","sentAt":1700000000500,"editedAt":)" +
                       sv + "}",
                   "GET /chats/c1"};
        // No key is given, so one is generated; the asterisk stands for it, see writesOnTheWire.
        // The type, sender and status are filled in by the service.
        QTest::newRow("robot message")
            << Op([](FireDbService& s) {
                   return s.sendMessageRobot("c1",
                                             Json::parse(R"({"subType":"text","text":"closed"})"));
               })
            << QStringList{
                   R"(PATCH /chat-messages/c1/* {"subType":"text","text":"closed","type":"system","sender":"r1","status":"sent","sentAt":)" +
                   sv + "}"};
        QTest::newRow("read marks: one update") << Op([](FireDbService& s) {
            return s.updateMessagesStatus("c1", {"m1", "m2"});
        }) << QStringList{R"(PATCH /chat-messages/c1 {"m1/status":"read","m2/status":"read"})"};
        // An empty list still sends a request, with an empty object that changes nothing.
        QTest::newRow("read marks: empty list, empty update")
            << Op([](FireDbService& s) { return s.updateMessagesStatus("c1", {}); })
            << QStringList{"PATCH /chat-messages/c1 {}"};
        QTest::newRow("typing") << Op([](FireDbService& s) {
            return s.sendPrinting("c1", "op1", Json::parse(R"({"type":"text","message":"hel"})"));
        }) << QStringList{R"(PATCH /chats/c1 {"userText/op1":"hel","userActivity/op1":"text"})"};
        // With an empty message just the activity is written. A PATCH leaves members it does not
        // name as they are.
        QTest::newRow("typing with empty text") << Op([](FireDbService& s) {
            return s.sendPrinting("c1", "op1", Json::parse(R"({"type":"text","message":""})"));
        }) << QStringList{R"(PATCH /chats/c1 {"userActivity/op1":"text"})"};
        // A null inside a PATCH deletes that member.
        QTest::newRow("typing cleared")
            << Op([](FireDbService& s) { return s.removePrinting("c1", "op1"); })
            << QStringList{R"(PATCH /chats/c1 {"userText/op1":null,"userActivity/op1":null})"};
        QTest::newRow("started") << Op([](FireDbService& s) { return s.setChatStarted("c1"); })
                                 << QStringList{"PUT /chats/c1/startedAt " + sv};
        QTest::newRow("last message read")
            << Op([](FireDbService& s) { return s.setLastMessageUnread("c1"); })
            << QStringList{R"(PATCH /chats/c1 {"lastMessage/status":"read","unreadCount":0})"};
        QTest::newRow("status by its wire name") << Op([](FireDbService& s) {
            return s.updateChat("c1", Json::parse(R"({"status":"ended"})"));
        }) << QStringList{R"(PATCH /chats/c1 {"status":"ended"})"};
        // lastActiveAt is sent as a plain number, not as the server timestamp placeholder used for
        // message times.
        QTest::newRow("user") << Op([](FireDbService& s) {
            return s.updateUserStatus("op1", false);
        }) << QStringList{R"(PATCH /users/op1 {"online":false,"lastActiveAt":1700000000000})"};
        // The operator list is read and written back without op1: ["op1"] becomes []. The message
        // that follows has type "left" rather than "system", so the chat's last message is updated
        // as well.
        QTest::newRow("leaving: conditional operators, then the message")
            << Op([](FireDbService& s) { return s.disconnectOperator("c1", "op1", {"op1"}); })
            << QStringList{
                   "GET /chats/c1/operators", "PUT /chats/c1/operators []",
                   R"(PATCH /chat-messages/c1/* {"type":"left","sender":"op1","status":"sent","sentAt":)" +
                       sv + "}",
                   R"(PATCH /chats/c1 {"lastMessage":{"type":"left","sender":"op1","status":"sent","sentAt":)" +
                       sv + R"(,"key":"*"},"unreadCount":0,"noAnswerRequired":true})"};
    }

    void writesOnTheWire() {
        QFETCH(Operation, operation);
        QFETCH(QStringList, expected);
        Harness h;
        QVERIFY(h.init());
        // Marks where loading ends, so the reads and streams opened by init() are not part of the
        // comparison.
        const qsizetype before = h.db.requests().size();
        auto done = runTask(operation(*h.service));
        QVERIFY(done->done);
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QTRY_COMPARE_WITH_TIMEOUT(h.calls(before).size(), expected.size(), 5000);
        // The poll above stops as soon as the expected number is reached. This pause gives a
        // surplus request time to show up and fail the comparison.
        QTest::qWait(20);
        static const QRegularExpression pushKey(QStringLiteral("[-0-9A-Za-z_]{20}"));
        QStringList calls = h.calls(before);
        for (QString& call : calls) call.replace(pushKey, QStringLiteral("*"));
        QCOMPARE(calls, expected);
        // Writes ask the server not to send the written data back. Reads are exempt because they
        // need the response body.
        for (const auto& request : h.db.requests().mid(before))
            if (request.method != "GET")
                QVERIFY(request.query.contains("print=silent"));
    }

    void twoOperatorsJoiningAtOnceKeepEachOther() {
        Harness h;
        QVERIFY(h.init());
        // op3 joins from another desk between our read and our write.
        h.db.beforeConditionalWrite = [&] {
            h.db.setValue(kRoot + "/chats/c2/operators", Json::parse(R"(["op3"])"));
        };
        auto join = runTask(h.service->connectOperator("c2", "op1", {}));
        QVERIFY2(join->done && !join->error, qPrintable(join->errorText()));
        // op3 must survive and op1 must come after it. Writing back the list as first read would
        // have lost op3, so the join has to start again from the changed list.
        QCOMPARE_JSON(h.db.value(kRoot + "/chats/c2/operators"), Json::parse(R"(["op3","op1"])"));
        // Two joins of ours at once.
        auto first = probe(h.service->connectOperator("c1", "op2", {}));
        // Both joins are started before either is waited for, so they compete for the same list.
        auto second = probe(h.service->connectOperator("c1", "op4", {}));
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 5000);
        QVERIFY(!first->error && !second->error);
        const Json operators = h.db.value(kRoot + "/chats/c1/operators");
        // One operator was there and two joined, which makes three. Which of op2 and op4 comes
        // first is not fixed, so just the first entry is compared.
        QCOMPARE(operators.size(), std::size_t(3));
        QCOMPARE_JSON(operators[0], "op1");
    }

    void conversationListeners() {
        Harness h;
        QVERIFY(h.init());
        auto messages = runTask(h.service->getChatMessages("c1"));
        QCOMPARE(messages->value->keys(), (QList<QString>{"m1", "m2", "m3"}));  // "bad" skipped

        QStringList heard;
        // Attaches the three kinds of listener to one conversation. The removal callback receives
        // a key instead of a message.
        const auto open = [&] {
            runTask(h.service->onChatMessageCreated(
                "c1", [&](const fire::Message& m) { heard << "added " + *m.key(); }));
            runTask(h.service->onChatMessageUpdated(
                "c1", [&](const fire::Message& m) { heard << "changed " + *m.key(); }));
            runTask(h.service->onChatMessageRemoved(
                "c1", [&](const QString& k) { heard << "removed " + k; }));
        };
        open();
        open();  // the same conversation opened again
        // Opening the conversation again replaces its listeners instead of adding to them: 3, not
        // 6. They also share a single stream, as checked below.
        QCOMPARE(h.service->messageListenerCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{"added m3"}, 5000);  // the newest only
        QCOMPARE(h.db.streamPaths().count(kRoot + "/chat-messages/c1"), 1);

        heard.clear();
        h.db.setValue(kRoot + "/chat-messages/c1/m1/text", "edited");  // an older one changes
        h.db.setValue(
            kRoot + "/chat-messages/c1/m4",
            Json::parse(
                R"({"id":4,"type":"text","sender":"v1","sentAt":1700000002000,"status":"sent","text":"new"})"));
        h.db.setValue(kRoot + "/chat-messages/c1/m2", nullptr);
        // Compared as an ordered list: changes on one stream are heard in the order they were
        // written.
        QTRY_COMPARE_WITH_TIMEOUT(heard, (QStringList{"changed m1", "added m4", "removed m2"}),
                                  5000);

        runTask(h.service->leaveChatChannel("c1"));
        QCOMPARE(h.service->messageListenerCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streamPaths().count(kRoot + "/chat-messages/c1"), 0, 5000);
    }

    void detachedApplicationStopsListeningForGood() {
        // Registered before the service exists and removed after the inner scope has destroyed it,
        // so the controller is present for the service's whole life. The registry owns it; the raw
        // pointer is valid until the removal.
        auto* lifeCycle = Registry::instance().put(std::make_unique<LifeCycleController>());
        lifeCycle->setLifecycleState(LifeCycleController::State::Resumed);
        {
            Harness h;
            QVERIFY(h.init());
            QCOMPARE(h.service->collectionListenerCount(), 18);
            lifeCycle->setLifecycleState(LifeCycleController::State::Detached);
            h.db.setValue(kRoot + "/chats/c2/unreadCount", 3);  // the next recount
            QTRY_COMPARE_WITH_TIMEOUT(h.service->collectionListenerCount(), 0, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 0, 5000);
        }
        // The registry is shared across the process, so a detached controller left in it would
        // still be there for later tests.
        Registry::instance().remove<LifeCycleController>({}, true);
    }

    // Removal covers collection and message listeners alike, and must succeed both before anything
    // is attached and when repeated.
    void removeListenersOnlyOnceAttachedAndTwiceHarmless() {
        Harness h;
        QVERIFY(runTask(h.service->removeListeners())->done);  // before any load: nothing
        QVERIFY(h.init());
        runTask(h.service->onChatMessageCreated("c1", [](const fire::Message&) {}));
        QCOMPARE(h.service->collectionListenerCount(), 18);
        QVERIFY(!runTask(h.service->removeListeners())->error);
        QCOMPARE(h.service->collectionListenerCount(), 0);
        QCOMPARE(h.service->messageListenerCount(), 0);
        // The client's own list is empty as soon as removal returns. The fake notices the closed
        // connections later, so its streams are polled further down.
        QCOMPARE(h.service->client()->streamPaths(), QStringList());
        QVERIFY(!runTask(h.service->removeListeners())->error);
        QTRY_COMPARE_WITH_TIMEOUT(h.db.streams().size(), 0, 5000);
    }
};

// Provides an event loop without a GUI, which network traffic and timed waits need. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstFireDbService)
#include "tst_fire_db_service.moc"
