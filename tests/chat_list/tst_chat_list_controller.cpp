/*
 * Drives the chat list controller over a live store and checks the rows, counters, opened chats
 * and selection events that result. A test seeds the store, calls init(), then changes the store
 * or fires an event on the session's bus; the controller reacts only once deliver() has run the
 * event loop, so the checks come after it. ModelSignals counts what the models told their views,
 * which shows whether a change touched one row or rebuilt the list. The time is virtual, so
 * message ages and minute ticks are exact.
 */
#include <QAbstractItemModelTester>
#include <QTest>

#include "ChatListFixtures.h"
#include "core/language/LocaleKeys.h"
#include "core/language/Localization.h"
#include "domains/chat/events/ChatSelectedEvent.h"
#include "screens_desktop/chat/list/ChatOrder.h"
#include "screens_desktop/chat/list/DChatListController.h"

using namespace listfixtures;

namespace {

// A chat without a key gives an empty string and is not skipped, so positions in the result match
// positions in the list.
QStringList keysOf(const QList<fire::FireChat>& chats) {
    QStringList keys;
    for (const auto& chat : chats) keys << chat.key().value_or(QString());
    return keys;
}

// A chat list controller over a live store, with the models under test and the chats whose
// controllers it closed.
struct List : LiveStore {
    // Only builds the controller. Tests fill the store between this and init(), so the first load
    // finds their chats.
    List() {
        controller = std::make_unique<DChatListController>(
            db.get(), session, time, [this](const QString& key) { closed << key; });
        // Both testers check after each signal that the model is consistent and fail the running
        // test if it is not. They are children of the controller, so they go when it does.
        new QAbstractItemModelTester(controller->chatsModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     controller.get());
        new QAbstractItemModelTester(controller->openedChatsModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     controller.get());
        // Listens on the same bus as the controller and records which chats were announced as
        // selected.
        selected = std::make_unique<EventStorage>(session.bus);
        selected->on<ChatSelectedEvent>(
            [this](const ChatSelectedEvent& e) { selections << e.chatKey; });
    }
    // Starts the controller and lets the events already queued arrive, so that signal counts taken
    // afterwards begin from a quiet state.
    void init() {
        controller->onInit();
        deliver();
    }
    QStringList rows() const { return keysOf(controller->chats()); }

    // The store, session and time live in the base class, which is destroyed after the members, so
    // the controller does not outlive what it points to.
    std::unique_ptr<DChatListController> controller;
    std::unique_ptr<EventStorage> selected;
    QStringList closed;
    QStringList selections;
};

}  // namespace

class TstChatListController : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests and fixes the language, so the texts compared here don't
    // depend on the machine's locale.
    void initTestCase() { Localization::install(QLocale("en_US")); }

    void order_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<fire::FireChat>>("chats");
        QTest::addColumn<QStringList>("expected");

        // The age passed to mine() has no effect, as the last message is removed right away.
        const auto noLast = [](const QString& key, qint64 unread) {
            return withLast(mine(key, unread, 0), std::nullopt);
        };
        // The unread group wins over age: "old-unread" is 900 ms old and still stands before
        // "new-read", which is 10 ms old.
        QTest::newRow("my: unread first, newest first within each group")
            << "my"
            << QList<fire::FireChat>{mine("old-read", 0, 50), mine("new-read", 0, 10),
                                     mine("old-unread", 1, 900), mine("new-unread", 3, 5)}
            << QStringList{"new-unread", "old-unread", "new-read", "old-read"};
        // A missing last message only sends a chat to the end of its own group, so "none-unread"
        // still comes before "read".
        QTest::newRow("my: without a last message last in its group")
            << "my"
            << QList<fire::FireChat>{noLast("none-unread", 2), mine("read", 0, 10),
                                     noLast("none-read", 0), mine("unread", 1, 10)}
            << QStringList{"unread", "none-unread", "read", "none-read"};
        // By age alone: b (10), d (20), a (30), then c, which has no last message. The five unread
        // of "a" gain it nothing.
        QTest::newRow("other: newest first whatever is unread")
            << "other"
            << QList<fire::FireChat>{mine("a", 5, 30), mine("b", 0, 10), noLast("c", 1),
                                     mine("d", 0, 20)}
            << QStringList{"b", "d", "a", "c"};
        // All three are equally old. "y" has an unread message and still stays in the middle,
        // since unread does not break ties in this tab.
        QTest::newRow("other: ties keep their order (stable)")
            << "other"
            << QList<fire::FireChat>{mine("x", 0, 10), mine("y", 1, 10), mine("z", 0, 10)}
            << QStringList{"x", "y", "z"};
        QTest::newRow("lost: never sorted")
            << "lost" << QList<fire::FireChat>{mine("b", 0, 1), mine("a", 9, 0), noLast("c", 0)}
            << QStringList{"b", "a", "c"};
    }

    void order() {
        QFETCH(QString, type);
        QFETCH(QList<fire::FireChat>, chats);
        QFETCH(QStringList, expected);
        // The stable sort is part of the rule: when before() is false both ways the chats keep the
        // order they came in, which the tie and "lost" rows rely on.
        std::stable_sort(chats.begin(), chats.end(), [&type](const auto& a, const auto& b) {
            return ChatOrder::before(type, a, b);
        });
        QCOMPARE(keysOf(chats), expected);
    }

    void loadsTheTabInOrderAndSwitchesTabs() {
        List list;
        list.db->createChat(mine("my-read", 0, 10));
        list.db->createChat(mine("my-unread", 2, 100, "visitor-2"));
        list.db->createChat(withLast(
            chat(
                {.key = "colleague", .visitor = "visitor-3", .operators = QStringList{kColleague}}),
            Last{.sender = "visitor-3"}));
        // The visitor going offline is what makes the operatorless chat below a lost one, so it
        // has to happen before the tabs are loaded.
        list.db->updateUserData(user("visitor-4", false));
        list.db->createChat(chat({.key = "lost", .visitor = "visitor-4", .unread = 1}));
        list.init();

        QCOMPARE(list.rows(), (QStringList{"my-unread", "my-read"}));
        // The tab shows two rows and holds two unread messages, yet the count is 1: it is the
        // number of chats with something unread.
        QCOMPARE(list.controller->myCount(), 1);
        QCOMPARE(list.controller->lostCount(), 1);
        QCOMPARE(list.controller->chatType(), QStringLiteral("my"));

        // The tabs are, by index, 0 "my", 1 "other" and 2 "lost".
        list.controller->setActiveTabIndex(1);
        QCOMPARE(list.controller->chatType(), QStringLiteral("other"));
        QCOMPARE(list.rows(), QStringList{"colleague"});
        list.controller->setActiveTabIndex(2);
        QCOMPARE(list.rows(), QStringList{"lost"});
    }

    void tappingATabClosesTheOpenChatWithoutReloading() {
        List list;
        list.db->createChat(mine("a", 0, 10));
        list.init();
        list.controller->openChat("a");
        ModelSignals rows(list.controller->chatsModel());
        // Tab 0 is already the active one. Choosing it again only takes the open chat off the
        // screen; the chat stays in the selector and the rows are not rebuilt.
        list.controller->setActiveTabIndex(0);
        QCOMPARE(list.controller->openedChatKey(), QString());
        QCOMPARE(list.controller->openedChats(), QStringList{"a"});
        QCOMPARE(rows.total(), 0);
    }

    // A chat's change touches its own row only: moved when its place changes, else updated.
    void chatUpdateMovesOrUpdatesItsOwnRow() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.db->createChat(mine("b", 0, 20, "visitor-2"));
        list.db->createChat(mine("c", 0, 10, "visitor-3"));
        list.init();
        QCOMPARE(list.rows(), (QStringList{"c", "b", "a"}));
        ModelSignals rows(list.controller->chatsModel());

        // The chat's last message is now older than before, but the new unread moves it to the
        // first group, from the last row to the top. That gives one move and one update of the
        // row's contents.
        list.db->updateChatData(mine("a", 1, 40));
        LiveStore::deliver();
        QCOMPARE(list.rows(), (QStringList{"a", "c", "b"}));
        QCOMPARE(rows.moved.size(), 1);
        QCOMPARE(rows.changed.size(), 1);
        QCOMPARE(rows.inserted.size() + rows.removed.size() + rows.reset.size(), 0);

        rows.clear();
        // From 10 to 11 ms old the chat is still newer than "b" at 20, so it keeps row 1 and only
        // its data changes.
        list.db->updateChatData(mine("c", 0, 11, "visitor-3"));
        LiveStore::deliver();
        QCOMPARE(list.rows(), (QStringList{"a", "c", "b"}));
        QCOMPARE(rows.total(), 1);
        QCOMPARE(rows.changed.first().at(0).value<QModelIndex>().row(), 1);
    }

    // Each row starts from "a" and "b" in my tab with "a" opened, and "b" opened after it unless
    // `openIt` is set. `opened` is the chat on screen, `selector` the opened chats, `closed` the
    // chats whose controllers were shut.
    void chatUpdateTransitions_data() {
        QTest::addColumn<fire::FireChat>("update");
        QTest::addColumn<bool>("openIt");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("selector");
        QTest::addColumn<QStringList>("closed");

        const auto ended = [](ChatStatus status) {
            return withLast(chat({.key = "a", .status = status, .operators = QStringList{kMe}}),
                            Last{});
        };
        QTest::newRow("ended while open") << ended(ChatStatus::ended) << true << QStringList{"b"}
                                          << "" << QStringList{} << QStringList{"a"};
        // "b" is on screen when "a" ends in the background: "a" leaves the selector and is closed,
        // while the screen stays with "b".
        QTest::newRow("auto-ended while only in the selector")
            << ended(ChatStatus::auto_ended) << false << QStringList{"b"} << "b" << QStringList{"b"}
            << QStringList{"a"};
        QTest::newRow("lost while open") << ended(ChatStatus::lost) << true << QStringList{"b"}
                                         << "" << QStringList{} << QStringList{"a"};
        // The chat is somebody else's now but still running, so only its row goes. It stays on
        // screen and its controller is not closed.
        QTest::newRow("taken over by a colleague: leaves the tab, stays open")
            << withLast(chat({.key = "a", .operators = QStringList{kColleague}}), Last{}) << true
            << QStringList{"b"} << "a" << QStringList{"a"} << QStringList{};
        // Its message is the oldest of the three at 500 ms, but it is the only unread chat, so it
        // enters at the top and not at the end.
        QTest::newRow("a new chat of mine enters the tab sorted")
            << withLast(chat({.key = "n",
                              .visitor = "visitor-5",
                              .operators = QStringList{kMe},
                              .unread = 1}),
                        Last{.sender = "visitor-5", .sentAt = kNow - 500})
            << false << QStringList{"n", "b", "a"} << "b" << QStringList{"a", "b"} << QStringList{};
    }

    void chatUpdateTransitions() {
        QFETCH(fire::FireChat, update);
        QFETCH(bool, openIt);
        QFETCH(QStringList, rows);
        QFETCH(QString, opened);
        QFETCH(QStringList, selector);
        QFETCH(QStringList, closed);

        List list;
        list.db->createChat(mine("a", 0, 30));
        list.db->createChat(mine("b", 0, 20, "visitor-2"));
        list.init();
        list.controller->openChat("a");
        // Opening "b" second leaves "a" opened but off the screen.
        if (!openIt)
            list.controller->openChat("b");
        list.db->updateChatData(update);
        LiveStore::deliver();

        QCOMPARE(list.rows(), rows);
        QCOMPARE(list.controller->openedChatKey(), opened);
        QCOMPARE(list.controller->openedChats(), selector);
        QCOMPARE(list.closed, closed);
    }

    void createdChatIsNotAddedTwice() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.init();
        // Announces a chat that the first load already brought in, as can happen when an event is
        // still under way during loading.
        list.session.bus.fire(ChatCreatedEvent{mine("a", 0, 30)});
        LiveStore::deliver();
        QCOMPARE(list.rows(), QStringList{"a"});
    }

    void lostTabAddsNewChatsAtTheEnd() {
        List list;
        for (const char* key : {"l1", "l2"}) {
            list.db->createUser(user(QStringLiteral("gone-") + key, false));
            // These chats have no operator and their visitors are offline, which puts them in the
            // lost tab.
            list.db->createChat(chat({.key = key, .visitor = QStringLiteral("gone-") + key}));
        }
        list.init();
        list.controller->setActiveTabIndex(2);
        list.db->createUser(user("gone-l0", false));
        // By unread, by time and by key this chat would come first; in the lost tab new arrivals
        // go to the end regardless.
        list.db->createChat(withLast(chat({.key = "l0", .visitor = "gone-l0", .unread = 5}),
                                     Last{.sender = "gone-l0", .sentAt = kNow + 1000}));
        LiveStore::deliver();
        QCOMPARE(list.rows(), (QStringList{"l1", "l2", "l0"}));
    }

    void countersAloneChangeNoRow() {
        List list;
        list.db->createChat(mine("a", 1, 30));
        list.db->createChat(mine("b", 0, 20, "visitor-2"));
        list.init();
        list.controller->openChat("a");
        list.controller->openChat("b");
        ModelSignals rows(list.controller->chatsModel());
        ModelSignals selector(list.controller->openedChatsModel());
        QSignalSpy counts(list.controller.get(), &DChatListController::countsChanged);

        UnreadCounts unread;
        unread.insert("a", 4);
        // The totals differ on purpose from what the store holds: seven "my" chats against two
        // stored. The controller must show the event's numbers and not count for itself.
        list.session.bus.fire(ChatCountsUpdatedEvent{
            fire::Counts(fire::Counts::Data{.my = 7, .others = 1, .lost = 2}), unread});
        LiveStore::deliver();

        QCOMPARE(counts.size(), 1);
        QCOMPARE(list.controller->myCount(), 7);
        QCOMPARE(rows.total(), 0);
        // Only the badge of "a" changed.
        QCOMPARE(selector.total(), 1);
        // "a" was opened first, so it is row 0 of the selector.
        QCOMPARE(selector.changed.first().at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(list.controller->openedChatsModel()
                     ->data(list.controller->openedChatsModel()->index(0),
                            OpenedChatsModel::UnreadBadgeRole)
                     .toString(),
                 QStringLiteral("+4"));
    }

    void deletedChatLeavesTheListAndCloses() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.db->createChat(mine("b", 0, 20, "visitor-2"));
        list.init();
        list.controller->openChat("a");
        // One removal has to clear all four places: the row, the chat on screen, the selector and
        // the chat's controller.
        list.db->removeChat("a");
        LiveStore::deliver();
        QCOMPARE(list.rows(), QStringList{"b"});
        QCOMPARE(list.controller->openedChatKey(), QString());
        QCOMPARE(list.controller->openedChats(), QStringList{});
        QCOMPARE(list.closed, QStringList{"a"});
    }

    void userChangesTouchOnlyTheirRows() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.db->createChat(mine("b", 0, 20, "visitor-2"));
        // A chat without an operator whose visitor is online belongs to my tab. Being unread, it
        // stands first, which makes "b" row 1 below.
        list.db->createChat(withLast(chat({.key = "waiting", .visitor = "visitor-3", .unread = 1}),
                                     Last{.sender = "visitor-3"}));
        list.init();
        QCOMPARE(list.rows(), (QStringList{"waiting", "b", "a"}));
        ModelSignals rows(list.controller->chatsModel());

        // Nobody in this tab: nothing happens at all.
        list.db->updateUserData(user("visitor-6", false));
        LiveStore::deliver();
        QCOMPARE(rows.total(), 0);

        // The visitor of "b" renamed: that row only.
        auto renamed = user("visitor-2", true).copyWith([](auto& d) { d.name = "Bea"; });
        list.db->updateUserData(renamed);
        LiveStore::deliver();
        QCOMPARE(rows.total(), 1);
        QCOMPARE(list.controller->chatsModel()
                     ->data(list.controller->chatsModel()->index(1), ChatListModel::VisitorNameRole)
                     .toString(),
                 QStringLiteral("Bea"));

        // The waiting chat's visitor leaves: the chat is lost now and leaves "my".
        rows.clear();
        // Only the visitor's state changes, not the chat, so the controller has to work out again
        // which tab the chat belongs to.
        list.db->updateUserData(user("visitor-3", false));
        LiveStore::deliver();
        QCOMPARE(list.rows(), (QStringList{"b", "a"}));
        // A single removal and no reset, so a view keeps its scroll position and its other rows.
        QCOMPARE(rows.removed.size(), 1);
        QCOMPARE(rows.reset.size(), 0);
    }

    void openingRules() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.init();
        // The second argument asks to connect the operator; the controller remembers the chat's
        // key for whoever carries that out.
        list.controller->openChat("a", true);
        QCOMPARE(list.controller->connectOperatorKey(), QStringLiteral("a"));
        // Opening the chat that is already on screen changes nothing: no second selection event,
        // and the earlier request to connect is not lost.
        list.controller->openChat("a", false);
        LiveStore::deliver();
        QCOMPARE(list.selections, QStringList{"a"});
        QCOMPARE(list.controller->connectOperatorKey(), QStringLiteral("a"));

        list.controller->closeChat();
        // After closing, this is a new opening, so its own `false` counts and the old request is
        // cleared.
        list.controller->openChat("a", false);
        QCOMPARE(list.controller->connectOperatorKey(), QString());
        // Not a chat of the store yet: opened all the same, shown as loading until it comes.
        QSignalSpy openedChanged(list.controller.get(), &DChatListController::openedChatChanged);
        list.controller->openChat("later");
        QCOMPARE(list.controller->openedChatKey(), QStringLiteral("later"));
        QVERIFY(!list.controller->openedChatLoaded());
        list.db->createChat(mine("later", 0, 5, "visitor-4"));
        LiveStore::deliver();
        QVERIFY(list.controller->openedChatLoaded());
        QCOMPARE(list.controller->openedChatTitle(), QStringLiteral("visitor-4 name"));
        // At least one signal for the opening and one for the chat's arrival; without the second a
        // view would go on showing it as loading.
        QVERIFY(openedChanged.size() >= 2);
        QCOMPARE(list.controller->openedChats(), (QStringList{"a", "later"}));
    }

    void closingForGoodAndClosingTheController() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.db->createChat(mine("b", 0, 20, "visitor-2"));
        list.init();
        list.controller->openChat("a");
        list.controller->openChat("b");
        // A chat that was not opened has no controller to close, so nothing is reported.
        list.controller->closeChat("nobody");
        QCOMPARE(list.closed, QStringList{});
        // Closes a chat that is not on screen, so "b" stays there.
        list.controller->closeChat("a");
        QCOMPARE(list.controller->openedChatKey(), QStringLiteral("b"));
        QCOMPARE(list.closed, QStringList{"a"});
        // Opened again, "a" goes behind "b" in the selector, which decides the order in which
        // onClose closes them.
        list.controller->openChat("a");
        list.controller->onClose();
        // The first "a" is from the explicit close; "b" and "a" come from onClose going through
        // the selector.
        QCOMPARE(list.closed, (QStringList{"a", "b", "a"}));
        // No event reaches a closed controller.
        list.db->removeChat("b");
        LiveStore::deliver();
        // "b" is gone from the store but still listed, which shows that the closed controller no
        // longer listens.
        QCOMPARE(list.rows(), (QStringList{"b", "a"}));
    }

    void chatOnScreenOnlyWhileTheSectionShows() {
        List list;
        list.db->createChat(mine("a", 0, 30));
        list.init();
        list.controller->openChat("a");
        QCOMPARE(list.controller->chatOnScreen(), QStringLiteral("a"));
        // Hiding the section takes the chat off the screen without closing it, so it is still the
        // opened one when the section returns.
        list.controller->setSectionShown(false);
        QCOMPARE(list.controller->chatOnScreen(), QString());
        QCOMPARE(list.controller->openedChatKey(), QStringLiteral("a"));
    }

    void waitingTimeIsRefreshedByOneMinuteTick() {
        List list;
        // The last message is exactly one minute old, so the text starts at 1 min.
        list.db->createChat(mine("a", 1, 60'000));
        list.init();
        auto* model = list.controller->chatsModel();
        QCOMPARE(model->data(model->index(0), ChatListModel::WaitingTextRole).toString(),
                 QStringLiteral("1 ") + LocaleKeys::min() + ". " + LocaleKeys::back());
        ModelSignals rows(model);
        // Runs 39 virtual minutes at once. Each must give a single update of the one row, and the
        // text goes from 1 to 1 + 39 = 40 min.
        list.time.advance(39 * 60'000);
        QCOMPARE(rows.changed.size(), 39);
        // The creation time too, as "today" turns into "yesterday" at midnight.
        QCOMPARE(rows.changed.last().at(2).value<QList<int>>(),
                 (QList<int>{ChatListModel::WaitingTextRole, ChatListModel::CreatedTextRole}));
        QCOMPARE(model->data(model->index(0), ChatListModel::WaitingTextRole).toString(),
                 QStringLiteral("40 ") + LocaleKeys::min() + ". " + LocaleKeys::back());
    }
};

// The models and the controller need only an event loop here, so no GUI application is created.
QTEST_GUILESS_MAIN(TstChatListController)
#include "tst_chat_list_controller.moc"
