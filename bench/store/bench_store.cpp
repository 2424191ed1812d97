// The live store under the load of a large account: 10,000 chats, 200 of them with unread
// messages for the operator. Targets (median): one chat change < 5 us, one user change < 20 us,
// a reload of 5,000 users and 2,000 chats through the update operations < 100 ms including the
// delivery of every event to one subscriber.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "core/event_bus/EventBus.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/time/TimeSource.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"

namespace {

// Times single chat and user changes and a whole reload against a DbService filled with generated
// records. The makers build each record from its index alone, so a benchmark can rebuild a loaded
// chat or user and vary just one field. LoadedStore fills the store and counts the events that
// reach its subscribers when the Qt event loop runs. The single-change benchmarks run that loop
// with the clock paused, while the reload runs it inside the timed part.
const QString kMe = QStringLiteral("op-me");
const QString kColleague = QStringLiteral("op-colleague");
constexpr int kChats = 10'000;
constexpr int kUnreadChats = 200;
constexpr int kVisitors = 5'000;
constexpr qint64 kWidgets = 20;

class BenchSession final : public AppSession {
public:
    BenchSession() {
        api::User::Data user;
        user.id = 1;
        user.key = kMe;
        AppData::Data data;
        data.user = api::User(std::move(user));
        m_data = std::make_shared<const AppData>(std::move(data));
    }
    // The pointer stays valid for the session's whole life, because m_data is set once in the
    // constructor and never replaced.
    const AppData* appData() const override { return m_data.get(); }
    EventBus& eventBus() override { return m_bus; }
    void logout() override {}

private:
    EventBus m_bus;
    std::shared_ptr<const AppData> m_data;
};

QString chatKey(int i) {
    return QStringLiteral("-Nchat%1").arg(i, 6, 10, QLatin1Char('0'));
}
// The index wraps at kVisitors, so chats 1 and 5,001 share the visitor "-Nvisitor00001" and each
// visitor has two of the 10,000 chats.
QString visitorKey(int i) {
    return QStringLiteral("-Nvisitor%1").arg(i % kVisitors, 5, 10, QLatin1Char('0'));
}

// `unread` takes effect only below kUnreadChats; later chats ignore it. For example, 17 is the
// operator's own, 201 (remainder 0) a colleague's, 202 (remainder 1) ended, and 203 (remainder 2)
// has no operator and keeps the default status.
fire::FireChat makeChat(int i, qint64 unread) {
    fire::FireChat::Data data;
    data.key = chatKey(i);
    data.siteId = i % 50;
    data.apiId = 100'000 + i;
    data.widgetId = i % kWidgets;
    data.visitor = visitorKey(i);
    // The first chats are the operator's own with unread messages; the rest are colleagues'
    // chats already read, ended chats and lost ones.
    if (i < kUnreadChats) {
        data.operators = QStringList{kMe};
        data.unreadCount = unread;
    } else if (i % 3 == 0) {
        data.operators = QStringList{kColleague};
    } else if (i % 3 == 1) {
        data.status = ChatStatus::ended;
        data.operators = QStringList{kColleague};
    }
    fire::LastMessage::Data last;
    last.key = QStringLiteral("-Nmsg%1").arg(i);
    last.sender = data.visitor;
    last.sentAt = 1'700'000'000'000 + i;
    last.text = QStringLiteral("Hello, I have a question about the order %1").arg(i);
    data.lastMessage = fire::LastMessage(std::move(last));
    return fire::FireChat(std::move(data));
}

fire::User makeVisitor(int i, bool online) {
    fire::User::Data data;
    data.key = visitorKey(i);
    data.role = UserRole::visitor;
    data.name = QStringLiteral("Visitor %1").arg(i);
    data.online = online;
    data.visitUrl = QStringLiteral("https://shop.example/catalog/%1").arg(i);
    return fire::User(std::move(data));
}

// A store loaded as a backend loads it, with one subscriber for every event the store fires.
struct LoadedStore {
    LoadedStore() : storage(session.eventBus()) {
        storage.on<ChatCountsUpdatedEvent>(
            [this](const ChatCountsUpdatedEvent& e) { delivered += e.counts.my() >= 0; });
        storage.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent&) { ++delivered; });
        storage.on<ChatCreatedEvent>([this](const ChatCreatedEvent&) { ++delivered; });
        storage.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent&) { ++delivered; });
        db = std::make_unique<DbService>(session, TimeSource::system());
        // Both operators serve all 20 widgets, which covers every widgetId that makeChat produces
        // (i % kWidgets).
        for (qint64 widget = 0; widget < kWidgets; ++widget)
            db->createUserKey(widget, {{kMe, true}, {kColleague, true}});
        for (int i = 0; i < kVisitors; ++i) db->createUser(makeVisitor(i, i % 2 == 0));
        for (int i = 0; i < kChats; ++i) db->createChat(makeChat(i, 2));
        db->checkCountAllChat();
        // Delivers what the loading fired, so that this backlog is not charged to the first timed
        // iterations.
        QCoreApplication::processEvents();
    }
    // The declaration order matters: storage is built on the session's bus and db on the session,
    // so the session must be constructed first and destroyed last.
    BenchSession session;
    EventStorage storage;
    std::unique_ptr<DbService> db;
    qint64 delivered = 0;
};

// Drains pending events once per 256 changes, so the queue stays short while the cost of pausing
// the timer is spread over many iterations.
void deliverEvery(benchmark::State& state, qint64 iteration) {
    if (iteration % 256 != 0)
        return;
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_ChatChange_UnreadCountChanges(benchmark::State& state) {
    LoadedStore store;
    const fire::FireChat a = makeChat(17, 2), b = makeChat(17, 3);
    qint64 n = 0;
    for (auto _ : state) {
        // n starts at 0, so the first update sends b (3 unread) over the loaded 2; alternating
        // from there makes every update a real change.
        store.db->updateChatData(++n % 2 ? b : a);
        deliverEvery(state, n);
    }
    // Chat 17 has unread messages in both versions, so the operator's count must still be 200 at
    // the end.
    if (store.db->counts().my() != kUnreadChats)
        state.SkipWithError("wrong classification");
}

void BM_ChatChange_ReadChat(benchmark::State& state) {
    LoadedStore store;
    // 5,001 is past the unread chats and divisible by 3, so this is a colleague's chat.
    fire::FireChat a = makeChat(5'001, 0);
    const fire::FireChat b = a.copyWith([](fire::FireChat::Data& d) { d.messagesCount = 1; });
    qint64 n = 0;
    for (auto _ : state) {
        store.db->updateChatData(++n % 2 ? b : a);
        deliverEvery(state, n);
    }
}

void BM_UserChange(benchmark::State& state) {
    LoadedStore store;
    // Visitor 3 was loaded offline (odd index); putting it online here makes the first timed
    // update, to offline, a change too.
    store.db->updateUserData(makeVisitor(3, true));  // the first change after loading
    const fire::User online = makeVisitor(3, true), offline = makeVisitor(3, false);
    qint64 n = 0;
    for (auto _ : state) {
        store.db->updateUserData(++n % 2 ? offline : online);
        deliverEvery(state, n);
    }
}

void BM_Reload(benchmark::State& state) {
    LoadedStore store;
    QList<fire::User> users;
    QList<fire::FireChat> chats;
    for (int i = 0; i < kVisitors; ++i) users << makeVisitor(i, i % 3 == 0);
    // The step of 5 spreads the 2,000 chats over the whole store; the first 40 (indexes 0 to 195)
    // are the operator's own and go from 2 unread to 4.
    for (int i = 0; i < 2'000; ++i) chats << makeChat(i * 5, 4);
    // Drops the deliveries counted during loading, so the "events" counter averages only those of
    // the reloads.
    store.delivered = 0;
    for (auto _ : state) {
        for (const auto& user : users) store.db->updateUserData(user);
        for (const auto& chat : chats) store.db->updateChatData(chat);
        QCoreApplication::processEvents();
    }
    state.counters["events"] = benchmark::Counter(double(store.delivered) / state.iterations());
}

}  // namespace

// Each repetition calls the function again and so loads a fresh store outside the timed loop; the
// aggregates include the median that the targets refer to.
BENCHMARK(BM_ChatChange_UnreadCountChanges)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChatChange_ReadChat)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UserChange)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
