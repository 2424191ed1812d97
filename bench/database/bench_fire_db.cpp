// The database backend under a large account: 5,000 users and 2,000 chats (the same generated
// account as bench_chat_server) served by the in-process fake database over loopback.
// Measures the time from init() to a settled store (init has ended: signed in, everything read,
// the user keys' and quick replies' first values applied, and the chats classified and
// counted), next to the same measure for the chat-server backend on the node peer's generated
// account of the same size, and sustained chat changes per second from the event stream
// through the store to the delivered ChatUpdatedEvent.
// Run by hand: build/bench/database/bench_fire_db (the chat-server half needs node and
// `npm ci`).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/firebase/service/FireDbService.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "support/ChatServerAppData.h"
#include "support/ChatServerPeer.h"
#include "support/DatabaseAccount.h"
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
        chat["operators"] =
            i % 4 == 0 ? Json::array() : Json::array({"u" + std::to_string((2 * i) % kUsers)});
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

// The fake database serves from a thread of its own, as the real one (and the node chat
// server of the chat-server measure) serves from elsewhere: its own reading, writing and JSON
// work is not counted as the client's. `sameThread` keeps it on the client's thread.
struct Account {
    VirtualTime time;
    QThread serverThread;
    std::unique_ptr<FakeRealtimeDatabase> db = std::make_unique<FakeRealtimeDatabase>();
    FakeAppSession session;
    std::unique_ptr<FireDbService> service;
    std::unique_ptr<EventStorage> events;
    int updated = 0;

    explicit Account(bool sameThread = false) {
        if (sameThread)
            return;
        serverThread.start();
        db->moveToThread(&serverThread);
    }
    ~Account() {
        stop();
        if (!serverThread.isRunning())
            return;
        // Deleted on its own thread, which then ends.
        onServer([this] { db.release()->deleteLater(); });
        serverThread.quit();
        serverThread.wait();
    }

    // Runs `work` on the fake's thread and waits for it.
    void onServer(const std::function<void()>& work) {
        if (db->thread() == QThread::currentThread())
            work();
        else
            QMetaObject::invokeMethod(db.get(), work, Qt::BlockingQueuedConnection);
    }

    bool listen() {
        bool listening = false;
        onServer([&] {
            db->acceptCustomToken(QStringLiteral("custom-token"));
            listening = db->listen();
            if (listening)
                db->setValue(kRoot, generatedAccount());
        });
        session.data = databaseAppData(QStringLiteral("u0"), false);
        return listening;
    }

    void stop() {
        events.reset();
        service.reset();
    }

    // A fresh backend, signed in and loaded; true once its init has ended, which is when the
    // store is settled.
    bool start() {
        events = std::make_unique<EventStorage>(session.bus);
        updated = 0;
        events->on<ChatUpdatedEvent>([this](const ChatUpdatedEvent&) { ++updated; });
        DatabaseClientOptions options;
        options.databaseUrl = db->url();
        options.apiKey = QStringLiteral("key");
        options.authEndpoints = CloudAuthEndpoints::forEmulatorHost(db->authHost());
        service = std::make_unique<FireDbService>(session, time, options);
        auto init = probe(service->init(QStringLiteral("custom-token")));
        return QTest::qWaitFor([&] { return init->done; }, 60000) && !init->error;
    }
};

// Whether a settled store holds the whole generated account, classified and counted.
bool holdsTheAccount(const DbService& store) {
    return store.chats().size() == kChats && store.users().size() == kUsers &&
           store.counts().my() + store.counts().others() + store.counts().lost() > 0;
}

void BM_InitToSettledStore(benchmark::State& state) {
    const bool sameThread = state.range(0) == 1;
    state.SetLabel(sameThread ? "fake on the client's thread" : "fake on its own thread");
    Account account(sameThread);
    if (!account.listen()) {
        state.SkipWithError("the fake database did not start");
        return;
    }
    for (auto _ : state) {
        account.stop();  // the previous backend goes before the clock starts
        QElapsedTimer clock;
        clock.start();
        const bool settled = account.start();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!settled || !holdsTheAccount(*account.service)) {
            state.SkipWithError("the store did not settle");
            return;
        }
    }
    state.counters["users"] = kUsers;
    state.counters["chats"] = kChats;
}
BENCHMARK(BM_InitToSettledStore)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The same measure for the chat-server backend: a fresh ChatServerService per iteration,
// from init() (connect, then both reloads) to its end, against the node peer's generated
// account of the same size.
void BM_ChatServerInitToSettledStore(benchmark::State& state) {
    ChatServerPeer peer;
    if (!peer.start()) {
        state.SkipWithError("the chat server peer did not start (node, npm ci?)");
        return;
    }
    peer.command("generate", {{"users", kUsers}, {"chats", kChats}});
    VirtualTime time;
    FakeAppSession session;
    session.data = chatServerAppData(peer.url(), QStringLiteral("u0"), false);
    std::unique_ptr<ChatServerService> service;
    for (auto _ : state) {
        service.reset();
        QElapsedTimer clock;
        clock.start();
        service = std::make_unique<ChatServerService>(session, time);
        auto init = probe(service->init(QStringLiteral("test-token")));
        const bool settled = QTest::qWaitFor([&] { return init->done; }, 60000) && !init->error;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!settled || !holdsTheAccount(*service)) {
            state.SkipWithError("the store did not settle");
            return;
        }
    }
    state.counters["users"] = kUsers;
    state.counters["chats"] = kChats;
}
BENCHMARK(BM_ChatServerInitToSettledStore)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
        account.onServer([&] {
            for (int i = 0; i < kBatch; ++i)
                account.db->setValue(
                    kRoot + QStringLiteral("/chats/c%1/unreadCount").arg((i * 7) % kChats),
                    round * 10 + i % 7 + 1);
        });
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
