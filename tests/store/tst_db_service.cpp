/*
 * Checks how DbService sorts chats into the groups my, other and lost, and how the counters
 * follow, against a virtual clock. A table test states the rules case by case; the tests after it
 * change one chat, user or widget assignment at a time and compare the groups. A colleague's
 * unread chat has to wait 30 s before it becomes other, so many tests steer the time: advance()
 * lets the 5 s ticks run, while setNow() puts the clock at an instant so that a data change does
 * the promoting. Each test builds its own Store, so no state passes between them.
 */
#include <QTest>

#include <QCoro/QCoroTask>

#include "StoreFixtures.h"
#include "support/VirtualTime.h"

using namespace fixtures;

namespace {

// A DbService with its session and clock, where the widget is served by both kMe and kColleague,
// so chats of that widget can be grouped from the start. The service is declared last and is
// therefore destroyed first, before the session and clock it was built with.
struct Store {
    explicit Store(bool toUserId = false) {
        session.data = appData(kMe, toUserId);
        db = std::make_unique<DbService>(session, time);
        db->createUserKey(kWidget, serving({kMe, kColleague}));
    }
    FakeAppSession session;
    VirtualTime time{1'700'000'000'000};
    std::unique_ptr<DbService> db;
};

// Reads the groups the service has stored, which change only when it classifies again. Types are
// asked in the fixed order my, other, lost, so results compare exactly, and a chat held in two
// groups by mistake would show up as two entries.
QStringList membership(const DbService& db, const QString& key) {
    QStringList groups;
    for (const QString& type : {DbService::kMy, DbService::kOther, DbService::kLost})
        if (db.chatTypes(type).contains(key))
            groups << type;
    return groups;
}

// Asks the rule for the given record instead of reading the stored groups. The two can differ: a
// read chat of an online visitor is in no group, yet belongs to the my tab.
QStringList tabs(const DbService& db, const fire::FireChat& chat) {
    QStringList result;
    for (const QString& type : {DbService::kMy, DbService::kOther, DbService::kLost})
        if (db.checkChatInType(chat, type))
            result << type;
    return result;
}

using Operators = std::optional<QStringList>;

}  // namespace

// The macro specialises a Qt template and so has to stand outside the unnamed namespace. Operators
// is an alias of the second type, so the columns and QFETCH can use either name.
Q_DECLARE_METATYPE(ChatStatus)
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TstDbService : public QObject {
    Q_OBJECT

private slots:
    // ---- classification ----

    void classification_data() {
        // The first seven columns are input and the last three are expected results. Values in a
        // row are streamed in this order, so a new column must be inserted at the same place in
        // every row.
        QTest::addColumn<ChatStatus>("status");
        QTest::addColumn<Operators>("operators");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("visitorState");  // online, offline, absent
        QTest::addColumn<bool>("served");
        QTest::addColumn<Operators>("invited");
        QTest::addColumn<bool>("toUserId");
        QTest::addColumn<QStringList>("groups");  // after the 30 s wait
        // Unread messages count towards the total for chats in my or lost. For a chat in other the
        // expected value is 0, however many it has.
        QTest::addColumn<int>("unreadCounted");
        QTest::addColumn<QStringList>("tabs");

        // "none" is an optional without a value, "empty" one that holds an empty list; the rows
        // expect the same grouping for both.
        const Operators none, empty{QStringList{}}, me{{kMe}}, colleague{{kColleague}},
            both{{kColleague, kMe}};
        const auto W = ChatStatus::work;
        // clang-format off
        QTest::newRow("nobody, unread, visitor online")   << W << none << 2 << "online" << true << none << false << QStringList{"my"} << 2 << QStringList{"my"};
        QTest::newRow("empty list counts as nobody")      << W << empty << 2 << "online" << true << none << false << QStringList{"my"} << 2 << QStringList{"my"};
        QTest::newRow("nobody, unread, visitor offline")  << W << none << 2 << "offline" << true << none << false << QStringList{"lost"} << 2 << QStringList{"lost"};
        QTest::newRow("nobody, unread, visitor unknown")  << W << none << 2 << "absent" << true << none << false << QStringList{"lost"} << 2 << QStringList{"lost"};
        // With nobody assigned and the visitor away, the chat is lost even without unread
        // messages, so it raises the lost count but adds nothing to the unread total.
        QTest::newRow("nobody, read, visitor offline")    << W << none << 0 << "offline" << true << none << false << QStringList{"lost"} << 0 << QStringList{"lost"};
        // Without unread messages the chat needs no attention and is in no group, but its tab
        // still lists it. This row keeps the two notions apart.
        QTest::newRow("nobody, read, visitor online")     << W << none << 0 << "online" << true << none << false << QStringList{} << 0 << QStringList{"my"};
        // Compare with the offline row without operators: once kMe is an operator, the visitor's
        // state no longer turns the chat into a lost one.
        QTest::newRow("me, unread, visitor offline")      << W << me << 2 << "offline" << true << none << false << QStringList{"my"} << 2 << QStringList{"my"};
        QTest::newRow("me, read")                         << W << me << 0 << "online" << true << none << false << QStringList{} << 0 << QStringList{"my"};
        // The group is other because the test looks after the wait has passed; before that the
        // chat would be in no group.
        QTest::newRow("colleague, unread")                << W << colleague << 2 << "offline" << true << none << false << QStringList{"other"} << 0 << QStringList{"other"};
        QTest::newRow("colleague, unread, online")        << W << colleague << 2 << "online" << true << none << false << QStringList{"other"} << 0 << QStringList{"other"};
        QTest::newRow("colleague, read")                  << W << colleague << 0 << "online" << true << none << false << QStringList{} << 0 << QStringList{"other"};
        // Being among the operators wins over a colleague being there too, whatever the order of
        // the list.
        QTest::newRow("colleague and me, unread")         << W << both << 2 << "offline" << true << none << false << QStringList{"my"} << 2 << QStringList{"my"};
        QTest::newRow("widget not served")                << W << none << 2 << "online" << false << none << false << QStringList{} << 0 << QStringList{};
        // ChatStatus::lost is a status of the record, not the group of that name. Chats outside
        // the work status are expected in no group and no tab.
        QTest::newRow("status lost")                      << ChatStatus::lost << none << 2 << "offline" << true << none << false << QStringList{} << 0 << QStringList{};
        QTest::newRow("status ended, mine")               << ChatStatus::ended << me << 2 << "online" << true << none << false << QStringList{} << 0 << QStringList{};
        QTest::newRow("invitation for a colleague only")  << W << none << 2 << "online" << true << colleague << false << QStringList{} << 0 << QStringList{};
        QTest::newRow("... unless the user has toUserId") << W << none << 2 << "online" << true << colleague << true << QStringList{"my"} << 2 << QStringList{"my"};
        QTest::newRow("invitation names me")              << W << none << 2 << "online" << true << me << false << QStringList{"my"} << 2 << QStringList{"my"};
        // clang-format on
    }
    void classification() {
        QFETCH(ChatStatus, status);
        QFETCH(Operators, operators);
        QFETCH(int, unread);
        QFETCH(QString, visitorState);
        QFETCH(bool, served);
        QFETCH(Operators, invited);
        QFETCH(bool, toUserId);
        QFETCH(QStringList, groups);
        QFETCH(int, unreadCounted);
        QFETCH(QStringList, tabs);

        Store s(toUserId);
        // Setting the widget's users again replaces the earlier set, so kMe no longer serves it.
        // It happens before the chat is created, because a changed assignment does not regroup
        // existing chats by itself.
        if (!served)
            s.db->createUserKey(kWidget, serving({kColleague}));
        // For "absent" no user record is stored at all, which is a different input from a stored
        // user who is offline.
        if (visitorState != "absent")
            s.db->updateUserData(user("visitor-1", visitorState == "online"));
        const auto c = chat({.key = "c1",
                             .status = status,
                             .operators = operators,
                             .unread = unread,
                             .invited = invited});
        s.db->createChat(c);
        // One tick longer than the wait, so a colleague's chat has been promoted by now and the
        // groups compared below are the settled ones.
        s.time.advance(DbService::kOtherPendingMs + DbService::kOtherPendingTickMs);

        QCOMPARE(membership(*s.db, "c1"), groups);
        QCOMPARE(s.db->unreadCounts().value("c1"), qint64(unreadCounted));
        // value() gives 0 for a missing key as well, so this tells an absent entry from one that
        // holds zero: chats that add nothing must have no entry.
        QCOMPARE(s.db->unreadCounts().contains("c1"), unreadCounted > 0);
        QCOMPARE(s.db->counts().unreadMessages(), qint64(unreadCounted));
        QCOMPARE(s.db->counts().my(), qint64(groups.contains("my")));
        QCOMPARE(s.db->counts().others(), qint64(groups.contains("other")));
        QCOMPARE(s.db->counts().lost(), qint64(groups.contains("lost")));
        // The leading :: is needed because QFETCH has declared a local variable named tabs, which
        // hides the function.
        QCOMPARE(::tabs(*s.db, c), tabs);
        // The list follows the tab rule, not the stored group: for a read chat of mine it has one
        // entry while counts().my() is 0.
        QCOMPARE(s.db->getChatsByType("my").size(), qsizetype(tabs.contains("my")));
    }

    void visitorGoingOfflineMovesMyChatToLost() {
        Store s;
        s.db->updateUserData(user("visitor-1", true));
        s.db->createChat(chat({.key = "c1", .unread = 2}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{"my"});
        // Only the user record changes here; the chat has to move although nobody touches it.
        s.db->updateUserData(user("visitor-1", false));
        QCOMPARE(membership(*s.db, "c1"), QStringList{"lost"});
        // The chat keeps counting its 2 unread messages after the move, since lost chats count as
        // well as mine.
        QCOMPARE(s.db->counts().unreadMessages(), 2);
        // Dropping the user record leaves the visitor unknown, which is treated like offline, so
        // the chat must not fall out of lost.
        s.db->removeUser("visitor-1");
        QCOMPARE(membership(*s.db, "c1"), QStringList{"lost"});
    }

    void assignmentChangesWaitForTheNextChange() {
        Store s;
        s.db->updateUserData(user("visitor-1", true));
        s.db->createChat(chat({.key = "c1", .unread = 2}));
        s.db->createUserKey(kWidget, serving({kColleague}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{"my"});  // not re-classified by itself
        s.db->updateUserData(user("someone-else", true));      // any user change: all chats
        QCOMPARE(membership(*s.db, "c1"), QStringList{});
        // The counters have to follow the groups in the same pass.
        QCOMPARE(s.db->counts().my(), 0);
    }

    void removingALostChatLowersCountsAtOnce() {
        Store s;
        // No user record is stored for either visitor, so both chats are lost at once, without any
        // wait.
        s.db->createChat(chat({.key = "c1", .unread = 3}));
        s.db->createChat(chat({.key = "c2", .visitor = "visitor-2", .unread = 1}));
        QCOMPARE(s.db->counts().lost(), 2);
        QCOMPARE(s.db->counts().unreadMessages(), 4);
        s.db->removeChat("c1");
        QCOMPARE(s.db->counts().lost(), 1);
        QCOMPARE(s.db->counts().unreadMessages(), 1);
        QVERIFY(!s.db->unreadCounts().contains("c1"));
    }

    void chatLeavingWorkLeavesEverySet() {
        Store s;
        s.db->createChat(chat({.key = "c1", .unread = 3}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{"lost"});
        // Operators, visitor and unread messages stay as they were, so the status alone takes the
        // chat out of its group and its 3 messages out of the total.
        s.db->updateChatData(chat({.key = "c1", .status = ChatStatus::ended, .unread = 3}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{});
        QVERIFY(s.db->unreadCounts().isEmpty());
        QCOMPARE(s.db->counts().unreadMessages(), 0);
    }

    // ---- the 30 s wait ----

    void colleagueChatBecomesOtherAtTheFirstTickAfter30s() {
        Store s;
        const qint64 start = s.time.nowMs();
        s.db->createChat(chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 2}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{});
        // A waiting chat is held here with the time its wait began, and is in no group meanwhile.
        QCOMPARE(s.db->otherPendingSince().value("c1"), start);
        QVERIFY(s.db->isOtherPendingTimerActive());

        // The ticks at 5, 10, 15, 20 and 25 s run during this step and must leave the chat
        // waiting.
        s.time.advance(29'999);
        // A change of the chat just before its time does not promote it either.
        s.db->updateChatData(
            chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 3}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{});
        QCOMPARE(s.db->otherPendingSince().value("c1"), start);  // waiting start kept

        s.time.advance(1);  // the tick at 30 000 ms
        QCOMPARE(membership(*s.db, "c1"), QStringList{"other"});
        QCOMPARE(s.db->counts().others(), 1);
        QCOMPARE(s.db->counts().unreadMessages(), 0);
        QVERIFY(s.db->otherPendingSince().isEmpty());
        QVERIFY(!s.db->isOtherPendingTimerActive());
        // Asks the clock itself, so a timer that was left running would be noticed even if the
        // service reported none.
        QCOMPARE(s.time.activeTimers(), 0);
    }

    void changeAtOrAfter30sPromotesWithoutWaitingForTheTick() {
        Store s;
        s.time.advance(2'000);  // off the 5 s grid of any timer
        s.db->createChat(chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 2}));
        s.time.advance(30'000 - 1);
        QCOMPARE(membership(*s.db, "c1"), QStringList{});
        // The limit is inclusive: at 29 999 ms the chat still waits, at 30 000 ms the update below
        // is enough to promote it.
        s.time.setNow(s.time.nowMs() + 1);  // exactly 30 s, no tick due yet
        s.db->updateChatData(
            chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 2}));
        QCOMPARE(membership(*s.db, "c1"), QStringList{"other"});
    }

    // A reload answers mostly what the store holds. Those records move no chat by themselves,
    // but what hangs on the clock or on what changed besides them still moves.
    void reloadOfUnchangedRecordsMovesWhatChangedBesidesThem() {
        Store s;
        s.time.advance(2'000);  // off the 5 s grid of any timer
        const fire::User visitor = user("visitor-1", true);
        const fire::FireChat mine =
            chat({.key = "mine", .operators = QStringList{kMe}, .unread = 1});
        const fire::FireChat colleagues = chat({.key = "colleagues",
                                                .visitor = "v2",
                                                .operators = QStringList{kColleague},
                                                .unread = 2});
        s.db->updateUserData(visitor);
        s.db->updateChatData(mine);
        s.db->updateChatData(colleagues);
        // Its wait is over; no tick runs between these instants.
        s.time.setNow(s.time.nowMs() + DbService::kOtherPendingMs);
        QCOMPARE(membership(*s.db, "colleagues"), QStringList{});

        // The records are built anew, so they equal the stored ones in value without being the
        // same objects.
        s.db->updateChatsData({chat({.key = "mine", .operators = QStringList{kMe}, .unread = 1}),
                               chat({.key = "colleagues",
                                     .visitor = "v2",
                                     .operators = QStringList{kColleague},
                                     .unread = 2})});
        QCOMPARE(membership(*s.db, "mine"), QStringList{"my"});
        // The reload promotes it as a change would.
        QCOMPARE(membership(*s.db, "colleagues"), QStringList{"other"});
        QCOMPARE(s.db->counts().my(), 1);
        QCOMPARE(s.db->counts().others(), 1);
        // The 1 is from "mine"; the 2 unread messages of the colleague's chat stay out of the
        // total.
        QCOMPARE(s.db->counts().unreadMessages(), 1);
        s.db->updateUsersData({user("visitor-1", true)});
        QCOMPARE(membership(*s.db, "mine"), QStringList{"my"});

        // The same users of the widget in another order are a change: the order is shown.
        s.db->createUserKey(kWidget, serving({kColleague, kMe}));
        QCOMPARE(s.db->userKeys().find(kWidget)->keys(), QStringList({kColleague, kMe}));
        // The widget no longer served: the unchanged chats leave their groups all the same.
        s.db->createUserKey(kWidget, serving({kColleague}));
        // Changing the widget's users moved nothing yet. The reload must classify again even
        // though both records equal what is stored.
        s.db->updateChatsData({mine, colleagues});
        QCOMPARE(membership(*s.db, "mine"), QStringList{});
        QCOMPARE(membership(*s.db, "colleagues"), QStringList{});
    }

    void reloadKeepsTheOrderOfWhoTypes() {
        Store s;
        // Builds the same chat with typing entries inserted in the given order, which the ordered
        // map keeps.
        const auto typing = [](const QStringList& users) {
            return chat({.key = "c1"}).copyWith([&](fire::FireChat::Data& data) {
                OrderedMap<QString, QString> activity;
                for (const QString& key : users) activity.insert(key, QStringLiteral("text"));
                data.userActivity = activity;
            });
        };
        s.db->updateChatData(typing({"a", "b"}));
        // Same entries, other order. A comparison that ignored order would take the record for
        // unchanged and keep a before b.
        s.db->updateChatsData({typing({"b", "a"})});
        QCOMPARE(s.db->getChat("c1")->userActivity()->keys(), QStringList({"b", "a"}));
    }

    void userChangePromotesExactlyTheChatsWhoseWaitIsOver() {
        Store s;
        s.time.advance(2'000);  // off the 5 s grid of any timer
        const qint64 start = s.time.nowMs();
        s.db->createChat(
            chat({.key = "a", .visitor = "va", .operators = QStringList{kColleague}, .unread = 1}));
        // b starts waiting 2 s after a, so there are instants at which one wait is over and the
        // other is not.
        s.time.setNow(start + 2'000);
        s.db->createChat(
            chat({.key = "b", .visitor = "vb", .operators = QStringList{kColleague}, .unread = 1}));
        s.time.setNow(start + 30'000 - 1);  // no tick runs between these instants
        s.db->updateUserData(user("someone", true));
        QCOMPARE(s.db->counts().others(), 0);
        s.time.setNow(start + 30'000);
        // The online flag flips with each call, so each is a real change. This user visits neither
        // chat, yet the change makes the service look at all of them: a has waited 30 s and moves,
        // b only 28 s and stays.
        s.db->updateUserData(user("someone", false));
        QCOMPARE(membership(*s.db, "a"), QStringList{"other"});
        QCOMPARE(membership(*s.db, "b"), QStringList{});
        QCOMPARE(s.db->otherPendingSince().value("b"), start + 2'000);
        s.time.setNow(start + 32'000);
        s.db->updateUserData(user("someone", true));
        QCOMPARE(membership(*s.db, "b"), QStringList{"other"});
        QVERIFY(s.db->otherPendingSince().isEmpty());
        QVERIFY(!s.db->isOtherPendingTimerActive());
    }

    void timerKeepsItsPhaseForLaterChats() {
        Store s;
        s.db->createChat(chat({.key = "a", .operators = QStringList{kColleague}, .unread = 1}));
        s.time.advance(3'000);
        // The timer was started for a, so its ticks stay at multiples of 5 s after a's start; b
        // joins without shifting them.
        s.db->createChat(
            chat({.key = "b", .visitor = "v2", .operators = QStringList{kColleague}, .unread = 1}));
        QCOMPARE(s.time.activeTimers(), 1);  // one timer for both
        s.time.advance(27'000);              // 30 s after a: tick promotes a
        QCOMPARE(membership(*s.db, "a"), QStringList{"other"});
        QCOMPARE(membership(*s.db, "b"), QStringList{});
        s.time.advance(4'999);  // b is due at 33 s, but the next tick is at 35 s
        QCOMPARE(membership(*s.db, "b"), QStringList{});
        // Now 3 + 27 + 5 = 35 s after a's start. b has waited 32 s, and with nobody left waiting
        // the timer ends.
        s.time.advance(1);
        QCOMPARE(membership(*s.db, "b"), QStringList{"other"});
        QCOMPARE(s.time.activeTimers(), 0);
    }

    void timerStopsWhenTheLastWaitingChatLeaves_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("operator joins") << "join";
        QTest::newRow("messages read") << "read";
        QTest::newRow("chat removed") << "remove";
    }
    void timerStopsWhenTheLastWaitingChatLeaves() {
        QFETCH(QString, how);
        Store s;
        s.db->createChat(chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 2}));
        QVERIFY(s.db->isOtherPendingTimerActive());
        // Part of the first wait passes, so that time wrongly carried over would promote the chat
        // too early in the second half of the test.
        s.time.advance(12'000);
        // Each branch ends the wait differently: kMe becomes an operator, the record comes without
        // unread messages, or the chat is gone.
        if (how == "join")
            s.db->updateChatData(
                chat({.key = "c1", .operators = QStringList{kColleague, kMe}, .unread = 2}));
        else if (how == "read")
            s.db->updateChatData(chat({.key = "c1", .operators = QStringList{kColleague}}));
        else
            s.db->removeChat("c1");
        QVERIFY(s.db->otherPendingSince().isEmpty());
        QVERIFY(!s.db->isOtherPendingTimerActive());
        QCOMPARE(s.time.activeTimers(), 0);
        if (how == "join")
            QCOMPARE(membership(*s.db, "c1"), QStringList{"my"});

        // Qualifying again waits the full 30 s anew, on a new timer.
        const qint64 again = s.time.nowMs();
        // Serves all three cases: it takes kMe out again, brings unread messages back, or adds the
        // removed chat anew.
        s.db->updateChatData(
            chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 5}));
        QCOMPARE(s.db->otherPendingSince().value("c1"), again);
        QCOMPARE(s.time.activeTimers(), 1);
        // Had the earlier 12 s been counted, the chat would have moved 18 s into this step.
        s.time.advance(29'999);
        QCOMPARE(membership(*s.db, "c1"), QStringList{});
        s.time.advance(1);
        QCOMPARE(membership(*s.db, "c1"), QStringList{"other"});
    }

    void tickFiresOneCountersEventPerPromotedChat() {
        Store s;
        EventLog log(s.session.bus);
        s.db->createChat(chat({.key = "a", .operators = QStringList{kColleague}, .unread = 1}));
        s.db->createChat(
            chat({.key = "b", .visitor = "v2", .operators = QStringList{kColleague}, .unread = 1}));
        // Discards what creating the chats logged, so that the lists below hold the events of the
        // ticks alone.
        log.take();
        s.time.advance(29'999);
        QCOMPARE(log.take(), QStringList{});
        s.time.advance(1);
        // Both chats are promoted in the same tick, yet each gives its own event with the count so
        // far: 1, then 2. The extra parentheses keep the macro from splitting its argument at the
        // comma inside the braces.
        QCOMPARE(log.take(), (QStringList{"counts 0/1/0 unread 0 visitors 0",
                                          "counts 0/2/0 unread 0 visitors 0"}));
    }

    void destroyStopsTheWait() {
        Store s;
        s.db->createChat(chat({.key = "c1", .operators = QStringList{kColleague}, .unread = 2}));
        // destroy() is a coroutine, so the test blocks until it has finished. The service object
        // still exists afterwards and can be asked about its state; no time passes, so the wait
        // ends by the call and not by promotion.
        QCoro::waitFor(s.db->destroy());
        QVERIFY(s.db->otherPendingSince().isEmpty());
        QCOMPARE(s.time.activeTimers(), 0);
    }
};

// Runs the tests with a core application, without a GUI. The moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstDbService)
#include "tst_db_service.moc"
