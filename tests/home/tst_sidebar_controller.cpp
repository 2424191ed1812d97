/*
 * Checks SidebarController over a live store: the remembered opened state, the online and offline
 * operator lists, the own user's record, the chat counter and the visitors entry. A test first
 * prepares records, session data or stored values, then calls make(), which builds the controller
 * and starts it, so what was there before is told apart from what arrives later. Changes to the
 * store after that reach the controller through deliver(), which has to run before the lists are
 * read.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "chat_list/ChatListFixtures.h"
#include "core/storage/KeyValueStore.h"
#include "screens_desktop/home/sidebar/SidebarController.h"

using namespace listfixtures;

namespace {

struct Sidebar : LiveStore {
    // The key value store lives in a temporary directory of this fixture, so an opened state saved
    // by one test is not seen by another.
    explicit Sidebar(QSet<qint64> enabledWidgets = {kWidget}) : enabled(std::move(enabledWidgets)) {
        values = std::make_unique<KeyValueStore>(dir.filePath("store.ini"));
    }
    // Kept apart from the constructor so that a test can change the store, the session or the
    // saved state before the controller starts. The widget filter reads the enabled set each time
    // it is called.
    void make() {
        controller = std::make_unique<SidebarController>(
            session, db.get(), values.get(), [this](qint64 id) { return enabled.contains(id); },
            false, [](const fire::User& u) { return u.online() ? QString("online") : QString(); });
        // The testers fail the running test when a model's signals and rows disagree. They are
        // attached before onInit so that the first filling is watched too, and as children of the
        // controller they go with it.
        for (auto* model : {controller->onlineOperators(), controller->offlineOperators()})
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest, controller.get());
        controller->onInit();
    }
    QStringList online() const { return controller->onlineOperators()->keys(); }
    QStringList offline() const { return controller->offlineOperators()->keys(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // controller goes before the store and the widget set it uses, and the directory goes last.
    QTemporaryDir dir;
    QSet<qint64> enabled;
    std::unique_ptr<KeyValueStore> values;
    std::unique_ptr<SidebarController> controller;
};

}  // namespace

class TstSidebarController : public QObject {
    Q_OBJECT

private slots:
    // The first two rows hold the same empty value; present tells them apart, as only the second
    // one writes it. Both have to give a closed sidebar.
    void storedState_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("opened");
        QTest::newRow("never stored") << QVariant() << false << false;
        QTest::newRow("stored null") << QVariant() << true << false;
        QTest::newRow("stored true") << QVariant(true) << true << true;
        QTest::newRow("stored false") << QVariant(false) << true << false;
    }

    void storedState() {
        QFETCH(QVariant, stored);
        QFETCH(bool, present);
        QFETCH(bool, opened);
        Sidebar sidebar;
        // Has to be written before make(), since the state is checked right after the controller
        // starts.
        if (present)
            sidebar.values->setValue(SidebarController::kStateKey, stored);
        sidebar.make();
        QCOMPARE(sidebar.controller->opened(), opened);

        // One toggle flips it and is there at the next start.
        sidebar.controller->toggleSidebar();
        QCOMPARE(sidebar.controller->opened(), !opened);
        // A second store on the same path, so the new value must have got beyond the first store
        // object. With nothing stored, the state goes from false to true and true is read here.
        KeyValueStore reread(sidebar.dir.filePath("store.ini"));
        QCOMPARE(reread.value(SidebarController::kStateKey).toBool(), !opened);
    }

    // Widgets kWidget and 9 are enabled and 8 is not, so "op-disabled-only", who serves only 8, is
    // in neither list though online.
    void operatorsOnEnabledWidgetsOnly() {
        Sidebar sidebar({kWidget, 9});
        auto& db = *sidebar.db;
        db.createUser(user("op-off", false, UserRole::operator_));
        db.createUser(user("op-third", true, UserRole::operator_));
        db.createUser(user("op-disabled-only", true, UserRole::operator_));
        db.createUser(user("robot", true, UserRole::robot));
        // kWidget is served by me and my colleague already.
        db.createUserKey(8, serving({"op-disabled-only"}));
        // The colleague serves both enabled widgets but is listed once. The robot is online and
        // still left out because of its role, and neither "visitor-1" nor "ghost" shows up as an
        // operator.
        db.createUserKey(
            9, serving({"op-third", kColleague, "op-off", "robot", "visitor-1", "ghost"}));
        sidebar.make();
        QCOMPARE(sidebar.online(), (QStringList{kMe, kColleague, "op-third"}));
        QCOMPARE(sidebar.offline(), QStringList{"op-off"});

        // The colleague goes offline: moves lists, no reset.
        QSignalSpy reset(sidebar.controller->onlineOperators(), &QAbstractItemModel::modelReset);
        db.updateUserData(user(kColleague, false, UserRole::operator_));
        LiveStore::deliver();
        QCOMPARE(sidebar.online(), (QStringList{kMe, "op-third"}));
        QCOMPARE(sidebar.offline(), (QStringList{kColleague, "op-off"}));
        QCOMPARE(reset.size(), 0);
    }

    // A colleague the server no longer has (a reload after a reconnection removes them) leaves
    // the list at once.
    void removedColleagueLeavesTheList() {
        Sidebar sidebar;
        sidebar.make();
        QCOMPARE(sidebar.online(), (QStringList{kMe, kColleague}));
        sidebar.db->removeUser(kColleague);
        LiveStore::deliver();
        QCOMPARE(sidebar.online(), QStringList{kMe});
        // Being removed is not the same as going offline: the key must not move to the offline
        // list.
        QCOMPARE(sidebar.offline(), QStringList{});
    }

    // The changes are delivered before make(), so this covers the first filling of the lists and
    // not a later move. The own user is listed among the offline operators like anyone else.
    void nobodyOnline() {
        Sidebar sidebar;
        sidebar.db->updateUserData(user(kMe, false, UserRole::operator_));
        sidebar.db->updateUserData(user(kColleague, false, UserRole::operator_));
        LiveStore::deliver();
        sidebar.make();
        QCOMPARE(sidebar.online(), QStringList{});
        QCOMPARE(sidebar.offline(), (QStringList{kMe, kColleague}));
    }

    // The own record is taken when it comes after the sidebar started, and followed after.
    void ownRecordArrivingLater() {
        Sidebar sidebar;
        // The session names a user the store has no record of yet, so hasUser() is false at the
        // start.
        sidebar.session.data = appData("op-late");
        sidebar.make();
        QVERIFY(!sidebar.controller->hasUser());
        QSignalSpy changed(sidebar.controller.get(), &SidebarController::userChanged);
        sidebar.db->createUser(user("op-late", true, UserRole::operator_));
        sidebar.db->updateUserData(user("op-late", true, UserRole::operator_));
        LiveStore::deliver();
        QVERIFY(sidebar.controller->hasUser());
        QVERIFY(sidebar.controller->userOnline());
        sidebar.db->updateUserData(user("op-late", false, UserRole::operator_));
        LiveStore::deliver();
        QVERIFY(!sidebar.controller->userOnline());
        // Three writes to the own record in two deliveries are expected to give two signals, not
        // three.
        QCOMPARE(changed.size(), 2);
        // Someone else's change leaves it alone.
        sidebar.db->updateUserData(user(kColleague, false, UserRole::operator_));
        LiveStore::deliver();
        QCOMPARE(changed.size(), 2);
    }

    void countersAndVisitorsEntry() {
        Sidebar sidebar;
        sidebar.make();
        QVERIFY(!sidebar.controller->showVisitorOnline());
        QSignalSpy counts(sidebar.controller.get(), &SidebarController::countsChanged);
        sidebar.db->createChat(mine("a", 2, 10));
        LiveStore::deliver();
        // The counter is 1 for the one chat, not the 2 passed to mine().
        QCOMPARE(sidebar.controller->chatsCounter(), 1);
        QCOMPARE(counts.size(), 1);

        Sidebar withVisitors;
        // The session's data is shared and const, so it is not changed in place: the data and the
        // user inside it are copied, the flag is set in the copy, and a new object is put in the
        // session before make().
        AppData::Data data = withVisitors.session.data->data();
        api::User::Data user = data.user.data();
        user.onlineVisitorEnabled = 1;
        data.user = api::User(std::move(user));
        withVisitors.session.data = std::make_shared<const AppData>(std::move(data));
        withVisitors.make();
        QVERIFY(withVisitors.controller->showVisitorOnline());
    }
};

QTEST_GUILESS_MAIN(TstSidebarController)
#include "tst_sidebar_controller.moc"
