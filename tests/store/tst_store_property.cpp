#include <QRandomGenerator>
#include <QTest>

#include "StoreFixtures.h"
#include "support/VirtualTime.h"

using namespace fixtures;

// Random operation sequences on two stores: `fast` as built, and `full`, which re-classifies
// every chat after every user change as the plain rule reads. Both must agree at every step,
// and the incremental counters must equal a recount from the sets.
class TstStoreProperty : public QObject {
    Q_OBJECT

private:
    struct Side {
        FakeAppSession session;
        std::unique_ptr<DbService> db;
    };

    static void checkInvariants(const DbService& db, int step) {
        const auto& my = db.chatTypes(DbService::kMy);
        const auto& other = db.chatTypes(DbService::kOther);
        const auto& lost = db.chatTypes(DbService::kLost);
        const QString at = QStringLiteral("step %1").arg(step);
        QVERIFY2(!my.intersects(other) && !my.intersects(lost) && !other.intersects(lost),
                 qPrintable(at));
        for (const auto& [key, since] : db.otherPendingSince())
            QVERIFY2(!other.contains(key) && db.chats().contains(key), qPrintable(at));
        QCOMPARE(db.counts().my(), my.size());
        QCOMPARE(db.counts().others(), other.size());
        QCOMPARE(db.counts().lost(), lost.size());
        qint64 sum = 0;
        for (const QString& key : db.unreadCounts().keys()) {
            sum += db.unreadCounts().value(key);
            QVERIFY2(db.chats().contains(key), qPrintable(at));
        }
        QCOMPARE(db.counts().unreadMessages(), sum);
        QCOMPARE(db.isOtherPendingTimerActive(), !db.otherPendingSince().isEmpty());
    }

    static void checkSame(const DbService& a, const DbService& b, int step) {
        const QString at = QStringLiteral("step %1").arg(step);
        for (const QString& type : {DbService::kMy, DbService::kOther, DbService::kLost})
            QVERIFY2(a.chatTypes(type) == b.chatTypes(type), qPrintable(at + " " + type));
        QVERIFY2(a.unreadCounts() == b.unreadCounts(), qPrintable(at));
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
        Side fast, full;
        for (Side* side : {&fast, &full}) {
            side->session.data = appData();
            side->db = std::make_unique<DbService>(side->session, time);
        }
        auto pick = [&](const QStringList& from) {
            return from.at(random.bounded(from.size()));
        };
        const QStringList chatKeys{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};
        const QStringList visitors{"v0", "v1", "v2", "v3", "v4", "v5"};
        const QStringList users = visitors + QStringList{kMe, kColleague};
        const QList<std::optional<QStringList>> operatorChoices{
            std::nullopt, QStringList{}, QStringList{kMe}, QStringList{kColleague},
            QStringList{kColleague, kMe}};
        const QList<std::optional<QStringList>> invitedChoices{
            std::nullopt, std::nullopt, std::nullopt, QStringList{kMe}, QStringList{kColleague}};
        const QList<ChatStatus> statuses{ChatStatus::work, ChatStatus::work, ChatStatus::work,
                                         ChatStatus::lost, ChatStatus::ended};

        for (int step = 0; step < 3000; ++step) {
            std::function<void(DbService&)> op;
            bool userChange = false;
            const int kind = random.bounded(100);
            if (kind < 35) {
                const auto c =
                    chat({.key = pick(chatKeys),
                          .visitor = pick(visitors),
                          .status = statuses.at(random.bounded(statuses.size())),
                          .operators = operatorChoices.at(random.bounded(operatorChoices.size())),
                          .unread = random.bounded(4),
                          .widgetId = 1 + random.bounded(3),
                          .invited = invitedChoices.at(random.bounded(invitedChoices.size()))});
                if (random.bounded(2))
                    op = [c](DbService& db) {
                        db.updateChatData(c);
                    };
                else
                    op = [c](DbService& db) {
                        db.createChat(c);
                    };
            } else if (kind < 40) {
                const QString key = pick(chatKeys);
                op = [key](DbService& db) {
                    db.removeChat(key);
                };
            } else if (kind < 60) {
                const auto u = user(pick(users), random.bounded(2));
                op = [u](DbService& db) {
                    db.updateUserData(u);
                };
                userChange = true;
            } else if (kind < 66) {
                const auto u = user(pick(users), random.bounded(2));
                op = [u](DbService& db) {
                    db.createUser(u);
                };
            } else if (kind < 70) {
                const QString key = pick(users);
                op = [key](DbService& db) {
                    db.removeUser(key);
                };
                userChange = full.db->users().contains(key);  // else nothing happens
            } else if (kind < 78) {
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
            } else {
                // Time passes; both stores share the clock, so their ticks run together.
                time.advance(random.bounded(12'000));
                checkInvariants(*fast.db, step);
                checkSame(*fast.db, *full.db, step);
                continue;
            }
            op(*fast.db);
            op(*full.db);
            if (userChange)
                full.db->checkCountAllChat();
            checkInvariants(*fast.db, step);
            checkSame(*fast.db, *full.db, step);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(TstStoreProperty)
#include "tst_store_property.moc"
