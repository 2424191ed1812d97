/*
 * Tests which events DbService operations send, in which order, and that they are delivered after
 * the operation and not within it. Table rows pair a setup with an operation and list the log
 * lines expected from the operation alone. Further tests cover updates of unknown keys, unread
 * counts kept by a receiver after the store changed or went away, and the sign-out that a reauth
 * flag on the own user record triggers. EventLog listens on the session's bus, and its take turns
 * the event loop before it hands over the lines.
 */
#include <QTest>

#include "StoreFixtures.h"
#include "support/VirtualTime.h"

using namespace fixtures;

namespace {

// db is declared last and so destroyed first, while the session and the clock it was built on
// still exist. The session data is set before the store is built. createUserKey is silent, so it
// leaves nothing queued for a log attached later.
struct Store {
    Store() {
        session.data = appData();
        db = std::make_unique<DbService>(session, time);
        db->createUserKey(kWidget, serving({kMe, kColleague}));
    }
    FakeAppSession session;
    VirtualTime time{1'700'000'000'000};
    std::unique_ptr<DbService> db;
};

using Op = std::function<void(DbService&)>;

}  // namespace

// Lets addColumn and QFETCH carry an operation as test data; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Op)

class TstStoreEvents : public QObject {
    Q_OBJECT

private slots:
    void eventsPerStoreOperation_data() {
        QTest::addColumn<Op>("setup");
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("events");

        const Op nothing = [](DbService&) {
        };
        // The chat lands in the third count with two unread messages; a change of visitor-1 can
        // move it to the first, as the re-classifies row shows.
        const Op lostChat = [](DbService& db) {
            db.createChat(chat({.key = "c1", .unread = 2}));
        };
        const Op oneVisitor = [](DbService& db) {
            db.createVisitor(visitor(9));
        };
        const QString zero = "counts 0/0/0 unread 0 visitors 0";

        // A user update sends the counts first and then the user, even for a user not stored
        // before and with no chats at all; createUser below sends nothing.
        QTest::newRow("updateUserData")
            << nothing << Op([](DbService& db) { db.updateUserData(user("visitor-1", true)); })
            << QStringList{zero, "user visitor-1"};
        QTest::newRow("updateUserData re-classifies")
            << lostChat << Op([](DbService& db) { db.updateUserData(user("visitor-1", true)); })
            << QStringList{"counts 1/0/0 unread 2 visitors 0", "user visitor-1"};
        QTest::newRow("createUser")
            << nothing << Op([](DbService& db) { db.createUser(user("visitor-1", true)); })
            << QStringList{};
        QTest::newRow("removeUser stored")
            << Op([](DbService& db) { db.createUser(user("visitor-1", true)); })
            << Op([](DbService& db) { db.removeUser("visitor-1"); })
            << QStringList{zero, "user deleted visitor-1"};
        QTest::newRow("removeUser unknown")
            << nothing << Op([](DbService& db) { db.removeUser("nobody"); }) << QStringList{};
        // The keyless record between the two is skipped, and the events follow the order of the
        // batch, visitor-2 before visitor-1.
        QTest::newRow("updateUsersData: one count for the batch, then each user")
            << lostChat << Op([](DbService& db) {
                   db.updateUsersData(
                       {user("visitor-2", true), fire::User(), user("visitor-1", true)});
               })
            << QStringList{"counts 1/0/0 unread 2 visitors 0", "user visitor-2", "user visitor-1"};
        // c1 goes from 2 to 4 unread and c2 brings 1, which makes 5. Only c1 was stored before, so
        // only it has a previous record.
        QTest::newRow("updateChatsData: one count for the batch, then each chat")
            << lostChat << Op([](DbService& db) {
                   db.updateChatsData({chat({.key = "c2", .visitor = "v2", .unread = 1}),
                                       fire::FireChat(), chat({.key = "c1", .unread = 4})});
               })
            << QStringList{"counts 0/0/2 unread 5 visitors 0", "updated c2 previous none",
                           "updated c1 previous yes"};
        QTest::newRow("a batch of the stored records: their events, counted as before")
            << Op([](DbService& db) {
                   db.createUser(user("visitor-1", false));
                   db.createChat(chat({.key = "c1", .unread = 2}));
               })
            << Op([](DbService& db) {
                   db.updateUsersData({user("visitor-1", false)});
                   db.updateChatsData({chat({.key = "c1", .unread = 2})});
               })
            << QStringList{"counts 0/0/1 unread 2 visitors 0", "user visitor-1",
                           "counts 0/0/1 unread 2 visitors 0", "updated c1 previous yes"};
        // A batch that holds just a keyless record counts as empty: no counts event either.
        QTest::newRow("empty batches are silent") << lostChat << Op([](DbService& db) {
            db.updateUsersData({});
            db.updateChatsData({fire::FireChat()});
        }) << QStringList{};
        QTest::newRow("createChat new")
            << nothing << Op([](DbService& db) { db.createChat(chat({.key = "c1", .unread = 2})); })
            << QStringList{"counts 0/0/1 unread 2 visitors 0", "created c1"};
        // Creating a stored chat again replaces it, 2 unread becoming 3, and sends the counts
        // without a created event.
        QTest::newRow("createChat again") << lostChat << Op([](DbService& db) {
            db.createChat(chat({.key = "c1", .unread = 3}));
        }) << QStringList{"counts 0/0/1 unread 3 visitors 0"};
        QTest::newRow("updateChatData new")
            << nothing << Op([](DbService& db) { db.updateChatData(chat({.key = "c1"})); })
            << QStringList{"counts 0/0/1 unread 0 visitors 0", "updated c1 previous none"};
        QTest::newRow("updateChatData stored") << lostChat << Op([](DbService& db) {
            db.updateChatData(chat({.key = "c1", .status = ChatStatus::ended}));
        }) << QStringList{zero, "updated c1 previous yes"};
        QTest::newRow("removeChat stored")
            << lostChat << Op([](DbService& db) { db.removeChat("c1"); })
            << QStringList{zero, "deleted"};
        // An unknown chat still gives both events, whereas an unknown user or visitor is removed
        // in silence.
        QTest::newRow("removeChat unknown")
            << nothing << Op([](DbService& db) { db.removeChat("nope"); })
            << QStringList{zero, "deleted"};
        // For visitors the record's event comes before the counts, the reverse of users and chats.
        QTest::newRow("createVisitor new")
            << nothing << Op([](DbService& db) { db.createVisitor(visitor(9)); })
            << QStringList{"visitor created 9", "counts 0/0/0 unread 0 visitors 1"};
        QTest::newRow("createVisitor stored")
            << oneVisitor << Op([](DbService& db) { db.createVisitor(visitor(9)); })
            << QStringList{};
        // No counts event follows here, because an update does not touch the visitor counter;
        // updateOnlyOperationsIgnoreUnknownKeys checks the counter itself.
        QTest::newRow("updateVisitorData new")
            << nothing << Op([](DbService& db) { db.updateVisitorData(visitor(9)); })
            << QStringList{"visitor updated 9"};
        QTest::newRow("removeVisitor stored")
            << oneVisitor << Op([](DbService& db) { db.removeVisitor("9"); })
            << QStringList{"visitor deleted 9", zero};
        QTest::newRow("removeVisitor unknown")
            << nothing << Op([](DbService& db) { db.removeVisitor("9"); }) << QStringList{};
        // This recount and the next send the counts event even when no number has changed since
        // the setup.
        QTest::newRow("checkCountAllChat")
            << lostChat << Op([](DbService& db) { db.checkCountAllChat(); })
            << QStringList{"counts 0/0/1 unread 2 visitors 0"};
        QTest::newRow("checkVisitorsCount")
            << lostChat << Op([](DbService& db) { db.checkVisitorsCount(); })
            << QStringList{"counts 0/0/1 unread 2 visitors 0"};
        QTest::newRow("records without a key are skipped") << nothing << Op([](DbService& db) {
            db.createChat(fire::FireChat());
            db.updateChatData(fire::FireChat());
            db.createUser(fire::User());
            db.updateUserData(fire::User());
        }) << QStringList{};
        QTest::newRow("keys and quick replies are silent") << nothing << Op([](DbService& db) {
            db.createUserKey(1, serving({kMe}));
            db.updateUserKey(1, serving({}));
            db.removeUserKey(1);
            db.createFastMessage(1, fire::FireFastMessage());
            db.updateFastMessage(1, fire::FireFastMessage());
            db.removeFastMessage(1);
            db.createVisitorKey("k", {{"a", "b"}});
            db.updateVisitorKey("k", {});
            db.removeVisitorKey("k");
        }) << QStringList{};
    }
    void eventsPerStoreOperation() {
        QFETCH(Op, setup);
        QFETCH(Op, op);
        QFETCH(QStringList, events);
        Store s;
        EventLog log(s.session.bus);
        setup(*s.db);
        // Runs and discards the events of the setup, so the comparison sees those of the operation
        // alone.
        log.take();
        op(*s.db);
        QVERIFY(log.lines.isEmpty());  // nothing runs inside the store operation
        QCOMPARE(log.take(), events);
        // A keyless record must not end up stored under the empty key.
        QVERIFY(!s.db->chats().contains(QString()) && !s.db->users().contains(QString()));
    }

    void updateOnlyOperationsIgnoreUnknownKeys() {
        Store s;
        s.db->updateUserKey(99, serving({kMe}));
        s.db->updateFastMessage(5, fire::FireFastMessage());
        s.db->updateVisitorKey("k", {{"a", "b"}});
        QVERIFY(!s.db->userKeys().contains(99));
        QVERIFY(s.db->fastMessages().isEmpty());
        QVERIFY(s.db->visitorKeys().isEmpty());
        // updateVisitorData adds, but the visitor counter waits for the next visitor recount.
        s.db->updateVisitorData(visitor(3));
        QCOMPARE(s.db->visitors().size(), 1);
        QCOMPARE(s.db->counts().visitors(), 0);
    }

    void unreadCountsOfAnEventAreASnapshot() {
        Store s;
        EventLog log(s.session.bus);
        s.db->createChat(chat({.key = "c1", .unread = 2}));
        log.take();
        // A copy of what the receiver got; the changes below must not reach it.
        const UnreadCounts kept = log.lastUnread;
        QCOMPARE(kept.value("c1"), 2);

        s.db->updateChatData(chat({.key = "c1", .unread = 5}));
        s.db->createChat(chat({.key = "c2", .visitor = "v2", .unread = 1}));
        QCOMPARE(kept.value("c1"), 2);
        QVERIFY(!kept.contains("c2"));
        QCOMPARE(kept.size(), 1);

        // Delivers the later events before the store goes, so the last counts in the log are 5 and
        // 1.
        log.take();
        s.db.reset();  // the store is gone; what receivers kept still reads
        QCOMPARE(log.lastUnread.value("c1"), 5);
        QCOMPARE(log.lastUnread.value("c2"), 1);
        QCOMPARE(kept.value("c1"), 2);
    }

    // ---- re-authentication ----

    void reauthOfOwnRecordLogsOutOnceAfterTheOperation() {
        Store s;
        EventLog log(s.session.bus);
        // The sign-out destroys the store, as the real one does.
        s.session.onLogout = [&] {
            // The sign-out runs from the event loop and not from within updateUserData, as
            // destroying the store there would leave the method running on a dead object.
            s.db.reset();
        };
        s.db->updateUserData(user(kMe, true, UserRole::operator_, true));
        QCOMPARE(s.session.logouts, 0);  // never inside the operation
        // A second flagged record before the loop turns must not lead to a second sign-out.
        s.db->updateUserData(user(kMe, true, UserRole::operator_, true));
        QCOMPARE(s.session.logouts, 0);
        QCoreApplication::processEvents();
        QCOMPARE(s.session.logouts, 1);
        QVERIFY(!s.db);
        // The lines of both updates are there although the store is gone, as the bus belongs to
        // the session.
        QCOMPARE(log.take(), (QStringList{"counts 0/0/0 unread 0 visitors 0", "user op-me",
                                          "counts 0/0/0 unread 0 visitors 0", "user op-me"}));
    }

    void reauthIsIgnoredElsewhere_data() {
        QTest::addColumn<Op>("op");
        QTest::newRow("own record through createUser")
            << Op([](DbService& db) { db.createUser(user(kMe, true, UserRole::operator_, true)); });
        QTest::newRow("a colleague's record") << Op([](DbService& db) {
            db.updateUserData(user(kColleague, true, UserRole::operator_, true));
        });
        QTest::newRow("own record with reauth false") << Op(
            [](DbService& db) { db.updateUserData(user(kMe, true, UserRole::operator_, false)); });
    }
    void reauthIsIgnoredElsewhere() {
        QFETCH(Op, op);
        Store s;
        op(*s.db);
        // A queued sign-out would run here, so zero logouts means that none was queued.
        QCoreApplication::processEvents();
        QCOMPARE(s.session.logouts, 0);
    }
};

QTEST_GUILESS_MAIN(TstStoreEvents)
#include "tst_store_events.moc"
