/*
 * Checks the in-memory store: lookups of unknown keys, the quick replies offered for one chat, the
 * order of chats by type and the removal of listeners on detach. Further cases cover the history
 * store, which files chats under their api id, and the factory that picks a backend from a flag.
 * Each case builds its own session and virtual clock before the store, so both outlive it. Where
 * application data is needed, it goes into the session before the store is constructed.
 */
#include <QTest>

#include <QCoro/QCoroTask>

#include "StoreFixtures.h"
#include "core/config/ConfigPaths.h"
#include "core/controllers/LifeCycleController.h"
#include "core/infrastructure/firebase/service/ChatBaseFactory.h"
#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/firebase/service/FireDbService.h"
#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "core/registry/Registry.h"
#include "support/VirtualTime.h"

using namespace fixtures;

namespace {

// An omitted site or operator stays nullopt, so a case spells out just the scope it tests. The
// text is the same for all replies because results are compared by key.
fire::FireFastMessage reply(qint64 id, FastMessageType type,
                            std::optional<qint64> siteId = std::nullopt,
                            std::optional<qint64> userId = std::nullopt) {
    fire::FireFastMessage::Data data;
    data.key = id;
    data.type = type;
    data.siteId = siteId;
    data.userId = userId;
    data.text = QStringLiteral("reply");
    return fire::FireFastMessage(std::move(data));
}

// A backend that, like the database backend, stops listening once the application is detached.
class DetachingStore final : public DbService {
public:
    using DbService::DbService;
    // Number of calls to removeListeners(), so a case can tell a single removal from a repeated
    // one.
    int removed = 0;
    QCoro::Task<> removeListeners() override {
        ++removed;
        co_return;
    }

protected:
    bool dropsListenersWhenDetached() const override { return true; }
};

}  // namespace

class TstStoreQueries : public QObject {
    Q_OBJECT

private slots:
    // The session holds no application data here, so these lookups must cope without a signed-in
    // operator as well as without the key.
    void queriesOfUnknownKeys() {
        FakeAppSession session;
        VirtualTime time;
        DbService db(session, time);
        QCOMPARE(db.getUserName("nobody"), QString());
        QCOMPARE(db.getPositionName("nobody", kWidget), QString());
        QCOMPARE(db.getUserPhoto("nobody", kWidget), getDefaultPhotoPath());
        QVERIFY(!db.getUser("nobody"));
        QVERIFY(!db.getChat("nothing"));
        QVERIFY(!db.checkUserKeyInChat(kWidget, kMe));
        // Updating a user that the store does not hold adds it: the name lookup, empty for an
        // unknown key, now finds "v1 name".
        db.updateUserData(user("v1", true));
        QCOMPARE(db.getUserName("v1"), "v1 name");
    }

    // The chat is on site 3 and the operator is kMyId. Reply 4 matches by operator, 1 by account
    // and 2 by site; 3 belongs to site 4 and 5 to another operator, so both are left out.
    void quickRepliesForAChat() {
        FakeAppSession session;
        session.data = appData();
        VirtualTime time;
        DbService db(session, time);
        db.createFastMessage(4, reply(4, FastMessageType::user, std::nullopt, kMyId));
        db.createFastMessage(1, reply(1, FastMessageType::account));
        db.createFastMessage(2, reply(2, FastMessageType::site, 3));
        db.createFastMessage(3, reply(3, FastMessageType::site, 4));
        db.createFastMessage(5, reply(5, FastMessageType::user, std::nullopt, kMyId + 1));
        // A reply of type user that names no user matches nobody, not everybody, so 6 is missing
        // from the result.
        db.createFastMessage(6, reply(6, FastMessageType::user));
        QList<qint64> ids;
        for (const auto& fastMessage : db.getFastMessages(chat({.key = "c", .siteId = 3})))
            ids << *fastMessage.key();
        // Sorting by key would give 1, 2, 4; the expected 4, 1, 2 is the order of creation.
        QCOMPARE(ids, (QList<qint64>{4, 1, 2}));  // in the store's order
    }

    void chatsByTypeFollowTheStoreOrder() {
        FakeAppSession session;
        session.data = appData();
        VirtualTime time;
        DbService db(session, time);
        db.createUserKey(kWidget, serving({kMe}));
        for (const QString key : {"z", "a", "m"})
            db.createChat(chat({.key = key, .visitor = key, .unread = 1}));
        // Removing and creating "a" again moves it to the end: z, a, m becomes z, m and then z, m,
        // a. A store sorted by key would give a, m, z.
        db.removeChat("a");
        db.createChat(chat({.key = "a", .visitor = "a"}));
        QStringList keys;
        for (const auto& c : db.getChatsByType("lost")) keys << *c.key();
        QCOMPARE(keys, (QStringList{"z", "m", "a"}));
        // An unknown type yields an empty list, not all chats, although three are stored.
        QVERIFY(db.getChatsByType("anything").isEmpty());
    }

    void detachedApplicationMakesTheBackendStopListening() {
        // The registry owns the controller and lifeCycle only points to it, so the pointer must
        // not be used after the remove() at the end.
        auto* lifeCycle = Registry::instance().put(std::make_unique<LifeCycleController>());
        FakeAppSession session;
        VirtualTime time;
        DetachingStore db(session, time);
        lifeCycle->setLifecycleState(LifeCycleController::State::Resumed);
        db.checkCountAllChat();
        QCOMPARE(db.removed, 0);
        lifeCycle->setLifecycleState(LifeCycleController::State::Detached);
        db.checkCountAllChat();
        // Exactly one removal is expected after the change from Resumed to Detached and the second
        // check; the first check, made while resumed, left the count at 0.
        QCOMPARE(db.removed, 1);
        // The registry is shared by the whole process, so a controller left in it would still be
        // there for later cases.
        Registry::instance().remove<LifeCycleController>({}, true);
    }

    void backendOperationsCompleteAtOnceWithoutABackend() {
        FakeAppSession session;
        VirtualTime time;
        DbService db(session, time);
        // waitFor() turns an event loop until the task ends, so an operation that never completed
        // would hang the case here.
        QCoro::waitFor(db.sendMessage("c", Json::object()));
        QCoro::waitFor(db.updateUserStatus(kMe, true));
        QCoro::waitFor(db.sendFire("c", "m", Json::object(), true));
        QVERIFY(QCoro::waitFor(db.getChatMessages("c")).isEmpty());
    }

    // ---- history store ----

    void historyStoreRekeysChatsAndUsers() {
        FakeAppSession session;
        VirtualTime time;
        LocalDbService db(session, time);
        // The api id replaces the given key: "anything" with 512 is filed as "512" and "x" with 7
        // as "7". The record's own key changes too, not just its place in the map.
        db.setChats({chat({.key = "anything", .apiId = 512}), chat({.key = "x", .apiId = 7})});
        QCOMPARE(db.chats().keys(), (QList<QString>{"512", "7"}));
        QCOMPARE(db.getChat("512")->key(), std::optional<QString>("512"));

        // The map key wins over the key inside the record, so the user built as "other-key" reads
        // back as "u1".
        db.setUsers({{"u1", user("other-key", true)}, {"u2", user("u2", false)}});
        QCOMPARE(db.getUser("u1")->key(), std::optional<QString>("u1"));
        // setUsers() replaces the whole set instead of merging: u1 and u2 are gone, and an empty
        // map clears it.
        db.setUsers({{"u3", user("u3", true)}});
        QCOMPARE(db.users().keys(), QList<QString>{"u3"});
        db.setUsers({});
        QVERIFY(db.users().isEmpty());
        QVERIFY(QCoro::waitFor(db.getChatMessages("512")).isEmpty());
    }

    // Qt Test runs the case of the same name once per row. The second row changes a field that the
    // history store does not take over, so the chat stays unblocked and its status stays work.
    void historyUpdateChatFiresOneHistoryEventAndNoCounters_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("block") << R"({"visitorBlocked": true})" << true;
        QTest::newRow("other fields are ignored") << R"({"status": "ended"})" << false;
    }
    void historyUpdateChatFiresOneHistoryEventAndNoCounters() {
        QFETCH(QString, fields);
        QFETCH(bool, blocked);
        FakeAppSession session;
        session.data = appData();
        VirtualTime time;
        LocalDbService db(session, time);
        // The log exists before setChats(), so the single event expected below also means that
        // loading the chats published nothing to it.
        EventLog log(session.bus);
        db.setChats({chat({.key = "k", .unread = 4, .apiId = 512})});
        // The chat was built with key "k" but is addressed by its api id, the key it was filed
        // under.
        QCoro::waitFor(db.updateChat("512", Json::parse(fields.toStdString())));
        QCOMPARE(db.getChat("512")->visitorBlocked(), blocked);
        QCOMPARE(db.getChat("512")->status(), ChatStatus::work);
        QCOMPARE(log.take(), QStringList{"updated 512 previous yes history"});
        // The chat has 4 unread messages, yet the counts must equal a default Counts: history does
        // not feed the live counters.
        QCOMPARE(db.counts(), fire::Counts());
        QCOMPARE(time.activeTimers(), 0);

        // An update for a key that is not stored is dropped without an event. take() has already
        // emptied the log, so anything found now would come from this call.
        QCoro::waitFor(db.updateChat("404", Json::parse(fields.toStdString())));
        QCOMPARE(log.take(), QStringList{});
    }

    // ---- factory ----

    void factoryMakesTheChatServerBackendWithoutStartingIt() {
        FakeAppSession session;
        VirtualTime time;
        const auto db = ChatBaseFactory(true).createBase(session, time);
        // dynamic_cast gives nullptr for any other backend, and QVERIFY then leaves the case
        // before the pointer is used.
        auto* chatServer = dynamic_cast<ChatServerService*>(db.get());
        QVERIFY(chatServer);
        QVERIFY(!chatServer->socket());
    }

    void factoryMakesTheDatabaseBackendWithoutStartingIt() {
        FakeAppSession session;
        VirtualTime time;
        const auto db = ChatBaseFactory(false).createBase(session, time);
        auto* database = dynamic_cast<FireDbService*>(db.get());
        QVERIFY(database);
        QVERIFY(!database->client());
    }
};

// Provides main() with a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstStoreQueries)
#include "tst_store_queries.moc"
