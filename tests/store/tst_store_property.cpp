/*
 * Runs random operations on a DbService and on a simpler variant that recounts all chats on user
 * changes, and compares their state step by step. Operations that take the same path on both are
 * put into op and applied at the end of the step, while user updates, user removals and batches
 * are applied within their branch, in a different way for each store. Random values are drawn once
 * and handed to both. The sessions are separate but the clock is shared, so waits end together. A
 * fixed seed per row makes a failure repeatable, and the step number in the messages tells where
 * it happened.
 */
#include <QRandomGenerator>
#include <QTest>

#include "StoreFixtures.h"
#include "support/VirtualTime.h"

using namespace fixtures;

namespace {

// The plain rule: a user change stores the user and classifies every chat, in the order of
// the chats.
class FullPassStore : public DbService {
public:
    using DbService::DbService;

    void changeUser(const fire::User& user) {
        addUserWithoutEvents(user);
        checkCountAllChat();
    }
    // Rebuilds the user table without the dropped user: copy it, clear it, add the others back.
    // The copy is needed because clearUsers empties the original. An unknown key returns early
    // without a recount, which removeUser has to match.
    void dropUser(const QString& userKey) {
        if (!users().contains(userKey))
            return;
        const auto kept = users();
        clearUsers();
        for (const auto& [key, user] : kept)
            if (key != userKey)
                addUserWithoutEvents(user);
        checkCountAllChat();
    }
};

}  // namespace

// Random operation sequences on two stores: `fast` as built, and `full`, which re-classifies
// every chat at every user change as the plain rule reads and takes a reload's batch record by
// record. Both must agree at every step,
// and the incremental counters must equal a recount from the sets. The clock moves between
// user changes, often to just before, at or just after the moment a waiting chat's 30 s are
// over, so a user change has to promote exactly the chats whose wait is over.
class TstStoreProperty : public QObject {
    Q_OBJECT

private:
    template <class Store>
    struct Side {
        FakeAppSession session;
        std::unique_ptr<Store> db;
    };

    // Rules that must hold after a step whatever the operation was. The QVERIFY macros return from
    // this method only, so the main loop asks currentTestFailed afterwards.
    static void checkInvariants(const DbService& db, int step) {
        const auto& my = db.chatTypes(DbService::kMy);
        const auto& other = db.chatTypes(DbService::kOther);
        const auto& lost = db.chatTypes(DbService::kLost);
        const QString at = QStringLiteral("step %1").arg(step);
        // A chat is in one of the three sets at most; an ended chat, for one, is in none.
        QVERIFY2(!my.intersects(other) && !my.intersects(lost) && !other.intersects(lost),
                 qPrintable(at));
        // A waiting chat is stored but not yet in the other set; when its wait is over it has to
        // leave the waiting list as it enters that set.
        for (const auto& [since, key] : db.otherPendingSince().bySince())
            QVERIFY2(!other.contains(key) && db.chats().contains(key), qPrintable(at));
        QCOMPARE(db.counts().my(), my.size());
        QCOMPARE(db.counts().others(), other.size());
        QCOMPARE(db.counts().lost(), lost.size());
        // The total has to equal the sum over the chats, and a removed chat must leave no unread
        // entry behind.
        qint64 sum = 0;
        for (const QString& key : db.unreadCounts().keys()) {
            sum += db.unreadCounts().value(key);
            QVERIFY2(db.chats().contains(key), qPrintable(at));
        }
        QCOMPARE(db.counts().unreadMessages(), sum);
        // The timer runs exactly while a chat is waiting: not idle with one left, not ticking for
        // an empty list.
        QCOMPARE(db.isOtherPendingTimerActive(), !db.otherPendingSince().isEmpty());
    }

    static void checkSame(const DbService& a, const DbService& b, int step) {
        const QString at = QStringLiteral("step %1").arg(step);
        for (const QString& type : {DbService::kMy, DbService::kOther, DbService::kLost})
            QVERIFY2(a.chatTypes(type) == b.chatTypes(type), qPrintable(at + " " + type));
        QVERIFY2(a.unreadCounts() == b.unreadCounts(), qPrintable(at));
        // Start times are compared too, since a wait restarted on one side would show in the sets
        // much later.
        QVERIFY2(a.otherPendingSince() == b.otherPendingSince(), qPrintable(at));
        QVERIFY2(a.counts() == b.counts(), qPrintable(at));
    }

private slots:
    void incrementalEqualsFullPass_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void incrementalEqualsFullPass() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        VirtualTime time(1'700'000'000'000);
        Side<DbService> fast;
        Side<FullPassStore> full;
        fast.session.data = appData();
        fast.db = std::make_unique<DbService>(fast.session, time);
        full.session.data = appData();
        full.db = std::make_unique<FullPassStore>(full.session, time);
        auto pick = [&](const QStringList& from) {
            return from.at(random.bounded(from.size()));
        };
        // Ten chats, six visitors and eight users are few enough for 3000 steps to hit the same
        // records again and again.
        const QStringList chatKeys{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};
        const QStringList visitors{"v0", "v1", "v2", "v3", "v4", "v5"};
        const QStringList users = visitors + QStringList{kMe, kColleague};
        // An unset list and an empty one are different inputs, so both occur.
        const QList<std::optional<QStringList>> operatorChoices{
            std::nullopt, QStringList{}, QStringList{kMe}, QStringList{kColleague},
            QStringList{kColleague, kMe}};
        // Repeated entries are weights: three draws in five give no invitation, and in the list
        // below three in five give a chat at work.
        const QList<std::optional<QStringList>> invitedChoices{
            std::nullopt, std::nullopt, std::nullopt, QStringList{kMe}, QStringList{kColleague}};
        const QList<ChatStatus> statuses{ChatStatus::work, ChatStatus::work, ChatStatus::work,
                                         ChatStatus::lost, ChatStatus::ended};

        auto changeUser = [&](const fire::User& u) {
            fast.db->updateUserData(u);
            full.db->changeUser(u);
        };
        // Unread is 1 to 3 and never 0, as a chat without unread messages would not wait.
        auto waitingChat = [&] {
            return chat({.key = pick(chatKeys),
                         .visitor = pick(visitors),
                         .operators = QStringList{kColleague},
                         .unread = 1 + random.bounded(3),
                         .widgetId = 1 + random.bounded(3)});
        };

        for (int step = 0; step < 3000; ++step) {
            // Left empty by branches that change the stores themselves. An op captures its values
            // by copy and must not draw random numbers, since it runs twice and would give the
            // stores different input.
            std::function<void(DbService&)> op;
            // The limits are running sums in percent: 25 for general chats, then 31 - 25 = 6 for
            // waiting ones, and so on.
            const int kind = random.bounded(100);
            if (kind < 25) {
                const auto c =
                    chat({.key = pick(chatKeys),
                          .visitor = pick(visitors),
                          .status = statuses.at(random.bounded(statuses.size())),
                          .operators = operatorChoices.at(random.bounded(operatorChoices.size())),
                          .unread = random.bounded(4),
                          .widgetId = 1 + random.bounded(3),
                          .invited = invitedChoices.at(random.bounded(invitedChoices.size()))});
                // The same record goes through either method, so a create over a stored chat is
                // tested as well as an update of an unknown one.
                if (random.bounded(2))
                    op = [c](DbService& db) {
                        db.updateChatData(c);
                    };
                else
                    op = [c](DbService& db) {
                        db.createChat(c);
                    };
            } else if (kind < 31) {
                // A colleague's chat with unread messages: it begins waiting, or keeps waiting.
                const auto c = waitingChat();
                op = [c](DbService& db) {
                    db.updateChatData(c);
                };
            } else if (kind < 35) {
                // A waiting chat stops waiting: read, joined or ended.
                const auto& waiting = fast.db->otherPendingSince();
                // Nothing has changed yet in this step, so its checks can be skipped.
                if (waiting.isEmpty())
                    continue;
                const QString key =
                    std::next(waiting.bySince().begin(), random.bounded(int(waiting.size())))
                        ->second;
                // Waiting keys belong to stored chats, as checkInvariants asks, so getChat has a
                // record to give. One field of the copy is then edited, which leaves the rest as
                // it was.
                const fire::FireChat held = *fast.db->getChat(key);
                const int how = random.bounded(3);
                const auto c = held.copyWith([how](fire::FireChat::Data& d) {
                    if (how == 0)
                        d.unreadCount = 0;
                    else if (how == 1)
                        d.operators = QStringList{kColleague, kMe};
                    else
                        d.status = ChatStatus::ended;
                });
                op = [c](DbService& db) {
                    db.updateChatData(c);
                };
            } else if (kind < 39) {
                const QString key = pick(chatKeys);
                op = [key](DbService& db) {
                    db.removeChat(key);
                };
            } else if (kind < 50) {
                changeUser(user(pick(users), random.bounded(2)));
            } else if (kind < 55) {
                // A reload's batch: re-classified once for all its records, it must end where
                // the records one by one end.
                const int count = 1 + random.bounded(4);
                if (random.bounded(2)) {
                    QList<fire::User> batch;
                    for (int i = 0; i < count; ++i) batch << user(pick(users), random.bounded(2));
                    fast.db->updateUsersData(batch);
                    for (const auto& u : std::as_const(batch)) full.db->changeUser(u);
                } else {
                    // A key can come up twice in one batch; the later record must then win, as it
                    // does one by one.
                    QList<fire::FireChat> batch;
                    for (int i = 0; i < count; ++i) {
                        batch << chat({.key = pick(chatKeys),
                                       .visitor = pick(visitors),
                                       .operators = operatorChoices.at(
                                           random.bounded(operatorChoices.size())),
                                       .unread = random.bounded(4),
                                       .widgetId = 1 + random.bounded(3)});
                    }
                    fast.db->updateChatsData(batch);
                    for (const auto& c : std::as_const(batch)) full.db->updateChatData(c);
                }
            } else if (kind < 60) {
                const QString key = pick(users);
                fast.db->removeUser(key);
                full.db->dropUser(key);
            } else if (kind < 66) {
                const auto u = user(pick(users), random.bounded(2));
                op = [u](DbService& db) {
                    db.createUser(u);
                };
            } else if (kind < 72) {
                const qint64 widget = 1 + random.bounded(3);
                QStringList serving_;
                if (random.bounded(3))
                    serving_ << kMe;
                if (random.bounded(2))
                    serving_ << kColleague;
                const auto map = serving(serving_);
                const int how = random.bounded(3);
                op = [=](DbService& db) {
                    if (how == 0)
                        db.createUserKey(widget, map);
                    else if (how == 1)
                        db.updateUserKey(widget, map);
                    else
                        db.removeUserKey(widget);
                };
            } else if (kind < 86) {
                // The clock reaches the end of a chat's wait (or 1 ms either side of it), mostly
                // between two ticks, and a user changes there. Both stores share the clock, so
                // their ticks run together.
                const auto& bySince = fast.db->otherPendingSince().bySince();
                // Skips waits that ended more than 1 ms ago. At 100'000 with a wait of 30'000 the
                // bound is 69'999, whose wait ended at 99'999.
                const auto ahead =
                    bySince.lower_bound(time.nowMs() - DbService::kOtherPendingMs - 1);
                if (const auto count = std::distance(ahead, bySince.end()); count > 0) {
                    // The start is copied before the clock moves, as ticks can change the map. For
                    // a start of 80'000 and a wait of 30'000 the goal is 109'999, 110'000 or
                    // 110'001; a goal already past gives 0, so the clock does not step back.
                    const qint64 since = std::next(ahead, random.bounded(int(count)))->first;
                    time.advance(std::max<qint64>(0, since + DbService::kOtherPendingMs - 1 +
                                                         random.bounded(3) - time.nowMs()));
                }
                // In one case of four the clock moves alone and the ticks have to do the work.
                if (random.bounded(4))
                    changeUser(user(pick(users), random.bounded(2)));
            } else {
                // Time passes, short or across a whole wait.
                time.advance(random.bounded(2) ? random.bounded(6'000) : random.bounded(40'000));
            }
            if (op) {
                op(*fast.db);
                op(*full.db);
            }
            checkInvariants(*fast.db, step);
            checkSame(*fast.db, *full.db, step);
            // Stops at the first bad step, since later ones would mostly repeat its damage.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(TstStoreProperty)
#include "tst_store_property.moc"
