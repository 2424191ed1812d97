#pragma once

#include <QAbstractItemModel>
#include <QSignalSpy>

#include "store/StoreFixtures.h"
#include "support/VirtualTime.h"

// Chats with last messages and a live store with one widget served by the operator and a
// colleague, for the chat list tests.
namespace listfixtures {

using namespace fixtures;

constexpr qint64 kNow = 1'700'000'000'000;

struct Last {
    QString sender = QStringLiteral("visitor-1");
    qint64 sentAt = kNow;
    MessageType type = MessageType::text;
    QString text = QStringLiteral("hello");
    MessageStatus status = MessageStatus::delivered;
    std::optional<QString> target;
};

inline fire::FireChat withLast(const fire::FireChat& chat, std::optional<Last> last) {
    fire::FireChat::Data data = chat.data();
    if (last) {
        fire::LastMessage::Data m;
        m.sender = last->sender;
        m.sentAt = last->sentAt;
        m.type = last->type;
        m.text = last->text;
        m.status = last->status;
        m.target = last->target;
        data.lastMessage = fire::LastMessage(std::move(m));
    } else {
        data.lastMessage.reset();
    }
    return fire::FireChat(std::move(data));
}

// A chat of mine (I am its operator) with `unread` messages whose last message is `ageMs` old.
inline fire::FireChat mine(const QString& key, qint64 unread, qint64 ageMs,
                           const QString& visitorKey = QStringLiteral("visitor-1")) {
    return withLast(
        chat({.key = key, .visitor = visitorKey, .operators = QStringList{kMe}, .unread = unread}),
        Last{.sender = visitorKey, .sentAt = kNow - ageMs});
}

struct LiveStore {
    LiveStore() {
        session.data = appData();
        db = std::make_unique<DbService>(session, time);
        db->createUserKey(kWidget, serving({kMe, kColleague}));
        db->createUser(user(kMe, true, UserRole::operator_));
        db->createUser(user(kColleague, true, UserRole::operator_));
        for (int i = 1; i <= 6; ++i)
            db->createUser(user(QStringLiteral("visitor-%1").arg(i), true));
    }
    // Delivers the events fired so far.
    static void deliver() { QCoreApplication::processEvents(); }

    FakeAppSession session;
    VirtualTime time{kNow};
    std::unique_ptr<DbService> db;
};

// Counts what a model tells its views.
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset) {}
    int total() const {
        return int(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size());
    }
    void clear() {
        inserted.clear();
        removed.clear();
        moved.clear();
        changed.clear();
        reset.clear();
    }
    QSignalSpy inserted, removed, moved, changed, reset;
};

}  // namespace listfixtures
