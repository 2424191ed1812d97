// The database backend under a large account: 5,000 users and 2,000 chats (the same generated
// account as bench_chat_server) served by the in-process fake database over loopback.
// Measures the time from init() to a settled store (signed in, everything read and counted,
// and the listeners' first values applied), and sustained chat changes per second from the
// event stream through the store to the delivered ChatUpdatedEvent.
// Run by hand: build/bench/database/bench_fire_db; compare with bench_chat_server's
// BM_ReconnectToSettledStore run in the same session.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include "core/infrastructure/firebase/service/FireDbService.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "support/FakeAppSession.h"
#include "support/FakeRealtimeDatabase.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

namespace {

constexpr int kUsers = 5'000;
constexpr int kChats = 2'000;
const QString kRoot = QStringLiteral("services/7/accounts/12");

// The chat server peer's "generate" account, as the database's subtree.
Json generatedAccount() {
    Json users = Json::object();
    Json keys = Json::object();
    for (int i = 0; i < kUsers; ++i) {
        const std::string key = "u" + std::to_string(i);
        const bool visitor = i % 2 == 1;
        Json user = Json::object();
        user["key"] = key;
        user["apiId"] = i;
        user["role"] = visitor ? "visitor" : "operator";
        user["name"] = "User " + std::to_string(i);
        user["online"] = i % 3 != 0;
        users[key] = std::move(user);
        if (!visitor)
            keys[key] = true;
    }
    Json chats = Json::object();
    for (int i = 0; i < kChats; ++i) {
        const std::string key = "c" + std::to_string(i);
        Json chat = Json::object();
        chat["key"] = key;
        chat["siteId"] = 1;
        chat["apiId"] = 100000 + i;
        chat["widgetId"] = 7;
        chat["visitor"] = "u" + std::to_string((2 * i + 1) % kUsers);
        chat["status"] = "work";
        chat["operators"] = i % 4 == 0 ? Json::array() : Json::array({"u" + std::to_string((2 * i) % kUsers)});
        chat["createdAt"] = 1700000000000 + i;
        chat["unreadCount"] = i % 5;
        chat["messagesCount"] = 10;
        chat["lastMessage"] = Json::parse(
            R"({"key":"m","sender":"u1","sentAt":1700000000000,"status":"sent","text":"hello","type":"text"})");
        chats[key] = std::move(chat);
    }
    Json tree = Json::object();
    tree["users"] = std::move(users);
    tree["user-keys"] = Json::object({{"7", std::move(keys)}});
    tree["chats"] = std::move(chats);
    return tree;
}

std::shared_ptr<const AppData> appData() {
    api::User::Data user;
    user.id = 1;
    user.key = QStringLiteral("u0");
    user.accountId = 12;
    user.serviceId = 7;
    user.onlineVisitorEnabled = 0;
    api::Service::Data service;
    service.id = 7;
    AppData::Data data;
    data.user = api::User(std::move(user));
    data.service = api::Service(std::move(service));
    data.token = QStringLiteral("custom-token");
    return std::make_shared<const AppData>(std::move(data));
}

struct Account {
    VirtualTime time;
    FakeRealtimeDatabase db;
    FakeAppSession session;
    std::unique_ptr<FireDbService> service;
    std::unique_ptr<EventStorage> events;
    int created = 0;
    int updated = 0;

    bool listen() {
        db.setTimeSource(&time);
        db.acceptCustomToken(QStringLiteral("custom-token"));
        if (!db.listen())
            return false;
        db.setValue(kRoot, generatedAccount());
        session.data = appData();
        return true;
    }

    // A fresh backend, signed in and loaded; true once its listeners' first values are in.
    bool start() {
        events.reset();
        service.reset();
        events = std::make_unique<EventStorage>(session.bus);
        created = 0;
        updated = 0;
        events->on<ChatCreatedEvent>([this](const ChatCreatedEvent&) { ++created; });
        events->on<ChatUpdatedEvent>([this](const ChatUpdatedEvent&) { ++updated; });
        DatabaseClientOptions options;
        options.databaseUrl = db.url();
        options.apiKey = QStringLiteral("key");
        options.authEndpoints = CloudAuthEndpoints::forEmulatorHost(db.authHost());
        service = std::make_unique<FireDbService>(session, time, options);
        auto init = probe(service->init(QStringLiteral("custom-token")));
        if (!QTest::qWaitFor([&] { return init->done; }, 60000) || init->error)
            return false;
        // The chats' listener repeats every stored chat once when its first value arrives.
        return QTest::qWaitFor([&] { return created == kChats; }, 60000);
    }
};

void BM_InitToSettledStore(benchmark::State& state) {
    Account account;
    if (!account.listen()) {
        state.SkipWithError("the fake database did not start");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool settled = account.start();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!settled || account.service->chats().size() != kChats) {
            state.SkipWithError("the store did not settle");
            return;
        }
    }
    state.counters["users"] = kUsers;
    state.counters["chats"] = kChats;
}
BENCHMARK(BM_InitToSettledStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Chat changes written by another client, each arriving as a "put" on the chats' stream:
// parsed, diffed against the cache, read as a chat, stored, classified, and delivered.
void BM_ChatChangesPerSecond(benchmark::State& state) {
    Account account;
    if (!account.listen() || !account.start()) {
        state.SkipWithError("the backend did not start");
        return;
    }
    constexpr int kBatch = 500;
    int round = 0;
    for (auto _ : state) {
        account.updated = 0;
        QElapsedTimer clock;
        clock.start();
        ++round;
        for (int i = 0; i < kBatch; ++i)
            account.db.setValue(kRoot + QStringLiteral("/chats/c%1/unreadCount").arg((i * 7) % kChats),
                                round * 10 + i % 7 + 1);
        const bool delivered = QTest::qWaitFor([&] { return account.updated >= kBatch; }, 60000);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!delivered) {
            state.SkipWithError("the changes did not arrive");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ChatChangesPerSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
