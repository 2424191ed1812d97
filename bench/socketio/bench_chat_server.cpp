// The chat-server backend under a large account: 5,000 users and 2,000 chats served by the node
// chat server. Measures the time from the reconnection attempt after a lost link to a settled
// store (both reloads answered, stored and every event delivered), and the cost of one
// "chat.updated" event from its text frame to the delivered ChatUpdatedEvent.
// Run by hand: build/bench/socketio/bench_chat_server (needs node and `npm ci`).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "core/infrastructure/firebase/service/ChatServerPayloads.h"
#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/socketio/SocketIoArgs.h"
#include "core/infrastructure/socketio/SocketIoClient.h"
#include "core/infrastructure/socketio/SocketIoPacket.h"
#include "core/util/event_storage/EventStorage.h"
#include "core/util/records/JsonReader.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "support/ChatServerAppData.h"
#include "support/ChatServerPeer.h"
#include "support/FakeAppSession.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

namespace {

constexpr int kUsers = 5'000;
constexpr int kChats = 2'000;

// Runs the event loop until `done` holds or `timeoutMs` pass. Unlike QTest::qWaitFor, which naps
// 10 ms between rounds of events, it wakes on every event, so that a sequence of round trips
// (the reconnection's handshake, then the loads) is timed as the application's own loop runs it.
template <class Done>
bool runUntil(Done done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // the loop also wakes when nothing arrives, to see the time-out
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One signed-in operator on a node chat server filled with the generated account.
struct Account {
    VirtualTime time;
    ChatServerPeer peer;
    FakeAppSession session;
    std::unique_ptr<ChatServerService> service;
    EventStorage events{session.bus};
    int chatEvents = 0;
    int userEvents = 0;

    bool start() {
        if (!peer.start())
            return false;
        peer.command("generate", {{"users", kUsers}, {"chats", kChats}});
        session.data = chatServerAppData(peer.url(), QStringLiteral("u0"), false);
        service = std::make_unique<ChatServerService>(session, time);
        events.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent&) { ++chatEvents; });
        events.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent&) { ++userEvents; });
        auto init = probe(service->init(QStringLiteral("test-token")));
        return QTest::qWaitFor([&] { return init->done; }, 60000) && !init->error;
    }
};

void BM_ReconnectToSettledStore(benchmark::State& state) {
    Account account;
    if (!account.start()) {
        state.SkipWithError("the chat server peer did not start");
        return;
    }
    SocketIoClient* socket = account.service->socket();
    for (auto _ : state) {
        account.peer.command("drop");
        if (!QTest::qWaitFor([&] { return !socket->isConnected(); }, 10000)) {
            state.SkipWithError("the link did not drop");
            return;
        }
        account.chatEvents = 0;
        account.userEvents = 0;
        QElapsedTimer clock;
        clock.start();
        account.time.advance(5000);  // the backoff delay passes
        const bool settled = runUntil(
            [&] { return account.chatEvents == kChats && account.userEvents == kUsers; }, 60000);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!settled) {
            state.SkipWithError("the store did not settle");
            return;
        }
    }
    state.counters["users"] = kUsers;
    state.counters["chats"] = kChats;
}
BENCHMARK(BM_ReconnectToSettledStore)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// One "chat.updated" as the socket hands it over: the frame decoded, the payload merged into
// the stored chat, the chat stored, re-classified and counted, and its event delivered.
void BM_ChatUpdatedEvent(benchmark::State& state) {
    Account account;
    if (!account.start()) {
        state.SkipWithError("the chat server peer did not start");
        return;
    }
    account.service->socket()->close();  // the events are fed in process from here on
    ChatServerService& store = *account.service;
    // The frames as the socket hands them over, made before the clock runs.
    QStringList frames;
    for (int i = 0; i < kChats; ++i) {
        frames << QStringLiteral(
                      R"(2["chat.updated",{"key":"c%1","unreadCount":%2,"messagesCount":12}])")
                      .arg(i)
                      .arg(i % 7);
    }
    int i = 0;
    for (auto _ : state) {
        const auto packet = SocketIoPacket::decode(frames.at(i % kChats));
        const JsonNode payload = SocketIoArgs(packet->data, 1).front();
        const auto stored = store.getChat(textOf(payload.find("key")->text()));
        if (const auto merged = chat_server::mergeChatUpdate(*stored, payload, account.time))
            store.updateChatData(*merged);
        QCoreApplication::processEvents();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatUpdatedEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
