// The chat list of a large account: 2,000 chats on the "my" tab, 5,000 visitors. What one
// live change costs from the store operation until the chat list's row has it (the event's
// delivery included): a new message that moves a chat to the top, a change that keeps the
// chat in place, a typing visitor, and a user change that touches no chat of the tab.
// Targets (median): each under 50 us, none growing with the size of the tab.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "core/infrastructure/firebase/service/DbService.h"
#include "domains/app/models/AppData.h"
#include "screens_desktop/chat/list/DChatListController.h"
#include "support/FakeAppSession.h"
#include "support/VirtualTime.h"

namespace {

const QString kMe = QStringLiteral("op-me");
constexpr qint64 kWidget = 7;
constexpr qint64 kNow = 1'700'000'000'000;
constexpr int kVisitors = 5'000;

QString chatKey(int i) {
    return QStringLiteral("-Nchat%1").arg(i, 6, 10, QLatin1Char('0'));
}
QString visitorKey(int i) {
    return QStringLiteral("-Nvisitor%1").arg(i, 5, 10, QLatin1Char('0'));
}

fire::User visitor(int i, bool online = true) {
    fire::User::Data data;
    data.key = visitorKey(i);
    data.role = UserRole::visitor;
    data.online = online;
    data.name = QStringLiteral("Visitor %1").arg(i);
    return fire::User(std::move(data));
}

fire::FireChat chat(int i, qint64 sentAt, qint64 unread,
                    std::optional<OrderedMap<QString, QString>> typing = std::nullopt) {
    fire::FireChat::Data data;
    data.key = chatKey(i);
    data.apiId = i;
    data.siteId = 1;
    data.widgetId = kWidget;
    data.visitor = visitorKey(i);
    data.operators = QStringList{kMe};
    data.unreadCount = unread;
    data.messagesCount = 5;
    data.userActivity = std::move(typing);
    fire::LastMessage::Data last;
    last.sender = visitorKey(i);
    last.sentAt = sentAt;
    last.text = QStringLiteral("How much is the delivery?");
    data.lastMessage = fire::LastMessage(std::move(last));
    return fire::FireChat(std::move(data));
}

struct LargeAccount {
    explicit LargeAccount(int chats) {
        session.signIn(kMe);
        db = std::make_unique<DbService>(session, time);
        DbService::UserKeyMap serving;
        serving.insert(kMe, true);
        db->createUserKey(kWidget, serving);
        for (int i = 0; i < kVisitors; ++i) db->createUser(visitor(i));
        for (int i = 0; i < chats; ++i)
            db->createChat(chat(i, kNow - i * 1000, i % 10 == 0 ? 1 : 0));
        QCoreApplication::processEvents();
        controller = std::make_unique<DChatListController>(db.get(), session, time, nullptr);
        controller->onInit();
        QCoreApplication::processEvents();
    }
    void deliver() { QCoreApplication::processEvents(); }

    FakeAppSession session;
    VirtualTime time{kNow};
    std::unique_ptr<DbService> db;
    std::unique_ptr<DChatListController> controller;
};

// A new visitor message: the chat goes to the top of the tab and back down.
void BM_NewMessageMovesRow(benchmark::State& state) {
    LargeAccount account(static_cast<int>(state.range(0)));
    const int i = static_cast<int>(state.range(0)) - 1;
    qint64 sentAt = kNow + 1;
    for (auto _ : state) {
        account.db->updateChatData(chat(i, ++sentAt, 1));
        account.deliver();
        account.db->updateChatData(chat(i, kNow - i * 1000, 0));
        account.deliver();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_NewMessageMovesRow)->Arg(500)->Arg(2'000)->Unit(benchmark::kMicrosecond);

// A typing visitor: the chat keeps its place, its row is redrawn.
void BM_TypingUpdatesRowInPlace(benchmark::State& state) {
    LargeAccount account(static_cast<int>(state.range(0)));
    const int i = static_cast<int>(state.range(0)) / 2 + 1;
    OrderedMap<QString, QString> typing;
    typing.insert(visitorKey(i), QStringLiteral("text"));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        account.db->updateChatData(
            chat(i, kNow - i * 1000, 0, on ? std::optional(typing) : std::nullopt));
        account.deliver();
    }
}
BENCHMARK(BM_TypingUpdatesRowInPlace)->Arg(500)->Arg(2'000)->Unit(benchmark::kMicrosecond);

// A visitor who has no chat on the tab comes and goes.
void BM_UnrelatedUserChange(benchmark::State& state) {
    LargeAccount account(static_cast<int>(state.range(0)));
    bool online = false;
    for (auto _ : state) {
        online = !online;
        account.db->updateUserData(visitor(kVisitors - 1, online));
        account.deliver();
    }
}
BENCHMARK(BM_UnrelatedUserChange)->Arg(500)->Arg(2'000)->Unit(benchmark::kMicrosecond);

}  // namespace
