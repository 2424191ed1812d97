/*
 * Checks how DHomeController turns route names and menu indexes into section pages, and how long
 * the section controllers live. Every test but the route table builds a Home, calls changePage,
 * onGenerateRoute or pushRoute on its shell, and then looks at the returned map, the emitted
 * signals or the Registry. The Registry is one instance for the whole process, so each Home
 * empties it when it goes. Events and deletions may need a turn of the event loop, so the tests
 * call deliver() or wait with QTRY_VERIFY before they look at such results.
 */
#include <QSignalSpy>
#include <QTest>

#include "chat_list/ChatListFixtures.h"
#include "core/registry/Registry.h"
#include "domains/chat/events/ShowChatEvent.h"
#include "screens_desktop/chat/list/DChatListController.h"
#include "screens_desktop/history/list/DHistoryListController.h"
#include "screens_desktop/history/show/DHistoryShowController.h"
#include "screens_desktop/home/DHomeController.h"
#include "screens_desktop/home/SectionRoutes.h"
#include "screens_desktop/home/sidebar/SidebarController.h"
#include "screens_desktop/lead/list/DLeadListController.h"
#include "screens_desktop/visitor/online/DVisitorListController.h"

using namespace listfixtures;
using Section = SectionRoutes::Section;

// A test data column keeps its value in a QVariant, so the enum has to be a known metatype before
// addColumn and QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SectionRoutes::Section)

namespace {

// A home controller registered as the home page registers it, over a live store.
struct Home : LiveStore {
    // The sidebar is passed as a factory that reads this fixture's session and store, so the
    // fixture has to outlive any call to it. It gets no key value store and no widget filter here,
    // as these tests only follow its lifetime.
    Home() {
        home = Registry::instance().put(
            std::make_unique<DHomeController>(session, db.get(), time, [this] {
                return std::make_unique<SidebarController>(session, db.get(), nullptr, nullptr,
                                                           true, nullptr);
            }));
        // Takes the lease that a home page would hold. From here a single release() in a test
        // brings the count to zero and removes the shell.
        home->acquire();
    }
    // Without this the next test would find controllers of this one. The body runs before the
    // LiveStore base is destroyed, so the Registry drops its entries while the session and the
    // store still exist. It also holds for tests that have already released the shell.
    ~Home() { Registry::instance().clear(); }
    // Only looks the controller up and never makes it, so null means that no chat route has been
    // generated yet or that the shell has gone.
    DChatListController* chatList() const {
        return Registry::instance().find<DChatListController>();
    }

    // Not owned: the Registry holds the controller. The pointer dangles once the last lease is
    // released, so tests that look at the shell after that keep a QPointer.
    DHomeController* home;
};

// Something registered under a chat's key, as the conversation of that chat is.
class ChatScoped : public QObject {};

}  // namespace

class TstHomeController : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a route name and its arguments, then the expected fields of the match. Only
    // the two rows that end in NotFound expect fadeIn.
    void routeTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<Section>("section");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("chatKey");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("fadeIn");

        const QVariant none;
        QTest::newRow("leads") << "/offline/list" << none << Section::Leads << "DLeadListPage"
                               << "" << false << false;
        // The part after "/chats/" does not matter for the match, so a tab name that no menu entry
        // uses still leads to the chat list.
        QTest::newRow("chats, any tab name")
            << "/chats/lost" << none << Section::Chats << "DChatListPage"
            << "" << false << false;
        QTest::newRow("chats with arguments")
            << "/chats/my" << QVariant(QVariantMap{{"chat_key", "c1"}, {"connectOperator", true}})
            << Section::Chats << "DChatListPage"
            << "c1" << true << false;
        // A key that is present but null has to read as an empty string, the same as no key, and
        // the absent connectOperator reads as false.
        QTest::newRow("chats, null key")
            << "/chats/my" << QVariant(QVariantMap{{"chat_key", QVariant()}}) << Section::Chats
            << "DChatListPage"
            << "" << false << false;
        // The plain string "c1" must not be taken for a chat key; only a map entry named chat_key
        // counts.
        QTest::newRow("chats, arguments not a map")
            << "/chats/my" << QVariant(QStringLiteral("c1")) << Section::Chats << "DChatListPage"
            << "" << false << false;
        QTest::newRow("first match: contains /chats/ before /history/list")
            << "/history/list/chats/x" << none << Section::Chats << "DChatListPage"
            << "" << false << false;
        QTest::newRow("history") << "/history/list" << none << Section::History
                                 << "DHistoryListPage"
                                 << "" << false << false;
        QTest::newRow("visitors") << "/visitor/online" << none << Section::Visitors
                                  << "DVisitorListPage"
                                  << "" << false << false;
        QTest::newRow("archived chat")
            << "/history/show/42" << QVariant(QVariantMap{{"chatId", 42}}) << Section::ArchivedChat
            << "DHistoryShowPage"
            << "" << false << false;
        // The leads name is compared whole, while the chat and archived chat names may carry a
        // further part such as "lost" or "42".
        QTest::newRow("leads only when exact")
            << "/offline/list/2" << none << Section::NotFound << "SectionNotFoundPage"
            << "" << false << true;
        QTest::newRow("anything else")
            << "/nowhere" << none << Section::NotFound << "SectionNotFoundPage"
            << "" << false << true;
    }

    void routeTable() {
        QFETCH(QString, name);
        QFETCH(QVariant, arguments);
        QFETCH(Section, section);
        QFETCH(QString, page);
        QFETCH(QString, chatKey);
        QFETCH(bool, connect);
        QFETCH(bool, fadeIn);
        const auto route = SectionRoutes::match(name, arguments);
        QCOMPARE(route.section, section);
        QCOMPARE(route.page, page);
        QCOMPARE(route.chatKey, chatKey);
        QCOMPARE(route.connectOperator, connect);
        QCOMPARE(route.fadeIn, fadeIn);
        // chatId has no column of its own; 42 is the value from the single archived chat row. A
        // second such row with another id would need a column.
        if (section == Section::ArchivedChat)
            QCOMPARE(route.chatId, 42);
    }

    // argumentsPassed tells whether the map given to changePage has to come out again in the
    // signal; that is so for the chats entry alone.
    void changePage_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("argumentsPassed");
        QTest::newRow("chats") << 0 << "/chats/my" << true;
        QTest::newRow("visitors") << 1 << "/visitor/online" << false;
        QTest::newRow("history") << 2 << "/history/list" << false;
        QTest::newRow("leads") << 3 << "/offline/list" << false;
    }

    void changePage() {
        QFETCH(int, index);
        QFETCH(QString, route);
        QFETCH(bool, argumentsPassed);
        Home shell;
        QSignalSpy routes(shell.home, &DHomeController::sectionRouteRequested);
        const QVariantMap arguments{{"chat_key", "c1"}};
        shell.home->changePage(index, arguments);
        QCOMPARE(shell.home->pageIndex(), index);
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes.first().at(0).toString(), route);
        // For index 0 the signal carries the same map; for 1 to 3 it carries an invalid QVariant,
        // though the caller passed the map each time.
        QCOMPARE(routes.first().at(1), argumentsPassed ? QVariant(arguments) : QVariant());
        // There is no section 7: the index stays as it was and no second signal is sent, so the
        // count is still 1.
        shell.home->changePage(7);
        QCOMPARE(shell.home->pageIndex(), index);
        QCOMPARE(routes.size(), 1);
    }

    void sectionControllersAreMadeOnceAndKept() {
        Home shell;
        QVERIFY(!shell.chatList());
        const QVariantMap first = shell.home->onGenerateRoute("/chats/my");
        DChatListController* chatList = shell.chatList();
        QVERIFY(chatList);
        QCOMPARE(first.value("properties").toMap().value("controller").value<QObject*>(), chatList);
        QCOMPARE(first.value("page").toUrl(), QUrl("qrc:/Parlora/DChatListPage.qml"));
        // A new chat list starts at tab 0, so tab 2 marks this one: a controller remade on the way
        // back would show 0 below.
        chatList->setActiveTabIndex(2);
        shell.home->onGenerateRoute("/visitor/online");
        shell.home->onGenerateRoute("/chats/my");
        QCOMPARE(shell.chatList(), chatList);
        QCOMPARE(chatList->activeTabIndex(), 2);
    }

    // The chat entry shown again without a chat key shows the table; the opened chats stay.
    void chatRouteWithoutKeyPutsTheOpenChatAside() {
        Home shell;
        shell.db->createChat(mine("a", 0, 10));
        shell.home->onGenerateRoute("/chats/my");
        shell.chatList()->openChat("a");
        shell.home->onGenerateRoute("/chats/my");
        QCOMPARE(shell.chatList()->openedChatKey(), QString());
        // Only the chat in front is cleared. The list of opened chats still holds "a", so its tab
        // is not lost.
        QCOMPARE(shell.chatList()->openedChats(), QStringList{"a"});
        // With a key, the route hands it to the page in the chatKey property.
        const auto withKey =
            shell.home->onGenerateRoute("/chats/my", QVariantMap{{"chat_key", "a"}});
        QCOMPARE(withKey.value("properties").toMap().value("chatKey").toString(), "a");
    }

    void showChatInEachSection_data() {
        QTest::addColumn<int>("section");
        QTest::newRow("chat list") << 0;
        QTest::newRow("visitors") << 1;
        QTest::newRow("history") << 2;
        QTest::newRow("leads") << 3;
    }

    // Fires the same event from each section. In the chat section the chat opens in place; from
    // the other three the shell has to go back to index 0 and send one route that carries the chat
    // key.
    void showChatInEachSection() {
        QFETCH(int, section);
        Home shell;
        shell.db->createChat(mine("a", 0, 10));
        shell.home->onGenerateRoute("/chats/my");
        shell.home->changePage(section);
        // Made after changePage so that the route of that call is not counted: 0 or 1 below is due
        // to the event alone.
        QSignalSpy routes(shell.home, &DHomeController::sectionRouteRequested);
        // The second field asks to connect the operator. It comes back as connectOperatorKey when
        // the chat opens in place and as the connectOperator argument when a route is sent.
        shell.session.bus.fire(ShowChatEvent{"a", true});
        LiveStore::deliver();
        QCOMPARE(shell.home->pageIndex(), 0);
        if (section == 0) {
            // Opened in place, no new route.
            QCOMPARE(routes.size(), 0);
            QCOMPARE(shell.chatList()->openedChatKey(), QStringLiteral("a"));
            QCOMPARE(shell.chatList()->connectOperatorKey(), QStringLiteral("a"));
        } else {
            QCOMPARE(routes.size(), 1);
            const QVariantMap arguments = routes.first().at(1).toMap();
            QCOMPARE(arguments.value("chat_key").toString(), "a");
            QCOMPARE(arguments.value("connectOperator").toBool(), true);
            QVERIFY(shell.chatList()->sectionShown());
        }
    }

    // chatOnScreen depends on the section shown as well as on the opened chat: it is empty at
    // index 1 and "a" again after index 0 is chosen with the key. No page is loaded here, so
    // changePage has to bring this about by itself.
    void leavingTheChatSectionTakesTheChatOffScreen() {
        Home shell;
        shell.db->createChat(mine("a", 0, 10));
        shell.home->onGenerateRoute("/chats/my");
        shell.chatList()->openChat("a");
        shell.home->changePage(1);
        QCOMPARE(shell.chatList()->chatOnScreen(), QString());
        shell.home->changePage(0, QVariantMap{{"chat_key", "a"}});
        QCOMPARE(shell.chatList()->chatOnScreen(), QStringLiteral("a"));
    }

    // The visitors section: one controller, kept between visits, whose rows and clock work
    // only while its section is the one shown; the shell's close removes it.
    void visitorsSectionFollowsWhatIsShown() {
        Home shell;
        shell.home->onGenerateRoute("/chats/my");
        // The controller is not made with the shell but on the first visit to its section.
        QVERIFY(!Registry::instance().find<DVisitorListController>());
        shell.home->changePage(1);
        // A QPointer turns null when the object is deleted, which lets the last line of the test
        // see the deletion without touching freed memory.
        QPointer<DVisitorListController> visitors =
            Registry::instance().find<DVisitorListController>();
        QVERIFY(visitors);
        QVERIFY(visitors->sectionShown());
        QVERIFY(visitors->clock()->running());
        shell.home->changePage(2);
        QVERIFY(!visitors->sectionShown());
        QVERIFY(!visitors->clock()->running());
        shell.home->changePage(1);
        QCOMPARE(Registry::instance().find<DVisitorListController>(), visitors.data());
        QVERIFY(visitors->sectionShown());
        shell.home->release();
        // The Registry entry is gone as soon as release() returns, while the object itself may be
        // deleted on a later turn of the event loop, hence the wait below.
        QVERIFY(!Registry::instance().isRegistered<DVisitorListController>());
        QTRY_VERIFY(!visitors);
    }

    // The last home page to go removes the shell, which removes the chat list (closing its
    // chats' controllers) and then the sidebar; a second home page keeps everything.
    void leasesAndCloseOrder() {
        Home shell;
        shell.db->createChat(mine("a", 0, 10));
        shell.home->onGenerateRoute("/chats/my");
        QPointer<DChatListController> chatList = shell.chatList();
        QPointer<SidebarController> sidebar = Registry::instance().find<SidebarController>();
        QVERIFY(sidebar);
        QCOMPARE(shell.home->sidebar(), sidebar.data());
        chatList->openChat("a");
        // Registered under the key of the opened chat, so the check at the end shows whether
        // closing the shell also clears what is kept for each chat.
        QPointer<ChatScoped> conversation =
            Registry::instance().put(std::make_unique<ChatScoped>(), "a");

        // The leases go from one, taken by Home, to two here, back to one after the first release,
        // where everything must still be there, and to none after the second.
        shell.home->acquire();  // a second "/home"
        shell.home->release();  // the first page goes
        QCOMPARE(DHomeController::to(), shell.home);
        QVERIFY(shell.chatList());

        // Taken before the last release, because shell.home is a plain pointer and may not be
        // followed afterwards.
        QPointer<DHomeController> home = shell.home;
        QSignalSpy chatListGone(chatList.data(), &QObject::destroyed);
        shell.home->release();
        QVERIFY(!DHomeController::to());
        QVERIFY(!Registry::instance().isRegistered<DChatListController>());
        QVERIFY(!Registry::instance().isRegistered<SidebarController>());
        QVERIFY(!Registry::instance().isRegistered<ChatScoped>("a"));
        QTRY_VERIFY(!home && !chatList && !sidebar && !conversation);
    }

    // The history and leads sections get their controllers once and lose them with the shell.
    void listSectionsAreMadeOnceAndRemovedWithTheShell() {
        // Declared outside the inner block so that they outlive the shell and can report the
        // deletions, which may finish after it.
        QPointer<DLeadListController> leads;
        QPointer<DHistoryListController> history;
        {
            Home shell;
            const QVariantMap page = shell.home->onGenerateRoute("/offline/list");
            leads = shell.home->leadListController();
            QVERIFY(leads);
            QCOMPARE(page.value("properties").toMap().value("controller").value<QObject*>(),
                     leads.data());
            shell.home->onGenerateRoute("/history/list");
            history = shell.home->historyListController();
            QVERIFY(history);
            // The history was visited in between, so this is a real return to the leads, and it
            // has to find the same controller.
            shell.home->onGenerateRoute("/offline/list");
            QCOMPARE(shell.home->leadListController(), leads.data());
            shell.home->release();
            QVERIFY(!Registry::instance().isRegistered<DLeadListController>());
            QVERIFY(!Registry::instance().isRegistered<DHistoryListController>());
        }
        QTRY_VERIFY(!leads && !history);
    }

    // A row of the history pushes the archived chat once, however often it is clicked, until
    // the archived chat is taken away again or another section is chosen. Each pushed page
    // gets a controller of its own for its chat, which goes with the page.
    void archivedChatIsPushedOnce() {
        // Pushes three archived chats and removes each in a different way: 120 by popRoute, 121 by
        // choosing a section, 122 by closing the shell.
        Home shell;
        QSignalSpy pushed(shell.home, &DHomeController::sectionPagePushed);
        QSignalSpy popped(shell.home, &DHomeController::sectionPagePopped);
        shell.home->changePage(2);
        // The row gives the key as text; the pushed page and its controller get the number 120.
        // The second call stands for a second click and must not push again.
        shell.home->historyListController()->openChat("120");
        shell.home->historyListController()->openChat("120");
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.at(0).at(0).toUrl(), QUrl("qrc:/Parlora/DHistoryShowPage.qml"));
        const QVariantMap properties = pushed.at(0).at(1).toMap();
        QCOMPARE(properties.value("chatId").toLongLong(), 120);
        QCOMPARE(properties.value("homeController").value<QObject*>(), shell.home);
        QPointer<DHistoryShowController> first =
            qobject_cast<DHistoryShowController*>(properties.value("controller").value<QObject*>());
        QVERIFY(first);
        QCOMPARE(first->chatId(), qint64(120));
        QCOMPARE(shell.home->archivedChatController(), first.data());
        shell.home->popRoute();
        // Nothing is left to pop, so this call sends no signal and the count stays at 1.
        shell.home->popRoute();
        QCOMPARE(popped.size(), 1);
        QVERIFY(!shell.home->archivedChatController());
        // The controller is closed at once but deleted later, so closed() has to be read before
        // the wait below, which lets the deletion happen.
        QVERIFY(first->closed());
        QTRY_VERIFY(!first);

        shell.home->pushRoute("/history/show/121", QVariantMap{{"chatId", 121}});
        QPointer<DHistoryShowController> second = shell.home->archivedChatController();
        QCOMPARE(second->chatId(), qint64(121));
        // Index 2 is already the current one. Choosing it again still takes the archived chat
        // away, and the next push is accepted.
        shell.home->changePage(2);
        QTRY_VERIFY(!second);
        shell.home->pushRoute("/history/show/122", QVariantMap{{"chatId", 122}});
        // Three pushes in all, for 120, 121 and 122; the repeated click on 120 added none.
        QCOMPARE(pushed.size(), 3);
        QPointer<DHistoryShowController> third = shell.home->archivedChatController();
        QCOMPARE(third->chatId(), qint64(122));
        shell.home->release();
        QTRY_VERIFY(!third);
    }

    // What the sections remember belongs to one shell: after its release, the next shell has to
    // make a chat list of its own, starting at tab 0.
    void aNewShellStartsWithNewSections() {
        QPointer<DChatListController> before;
        {
            Home shell;
            shell.home->onGenerateRoute("/chats/my");
            before = shell.chatList();
            shell.home->release();
        }
        // Lets the old chat list be deleted before a second shell registers itself in the same
        // Registry.
        QTRY_VERIFY(!before);
        Home again;
        again.home->onGenerateRoute("/chats/my");
        QVERIFY(again.chatList());
        QCOMPARE(again.chatList()->activeTabIndex(), 0);
    }
};

// No window is opened, so a core application is enough. It is still needed, as queued events and
// later deletions depend on its event loop.
QTEST_GUILESS_MAIN(TstHomeController)
#include "tst_home_controller.moc"
