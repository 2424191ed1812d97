/*
 * Runs ChatServerService against a chat server peer over a live socket and checks what it sends,
 * stores and fires. Most tests build their own Harness, call init() to get through the first load,
 * then change the peer's answers or have it emit events. They compare the frames the peer
 * received, the service's stores and the log of events from the session bus. Network steps are
 * awaited in real time, while reconnect delays run on VirtualTime and pass only when a test
 * advances it. The tests of update merging and of user key comparison call the payload functions
 * directly, without a server.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "core/crash/CrashReporter.h"
#include "core/infrastructure/firebase/service/ChatServerPayloads.h"
#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/socketio/SocketIoClient.h"
#include "core/registry/Registry.h"
#include "core/util/event_storage/EventStorage.h"
#include "core/util/records/ParsedJson.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatDeletedEvent.h"
#include "domains/chat/events/ChatReconnectEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserDeletedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "domains/chat/events/VisitorDeletedEvent.h"
#include "support/ChatServerAppData.h"
#include "support/ChatServerPeer.h"
#include "support/FakeAppSession.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

using Operation = std::function<QCoro::Task<>(ChatServerService&)>;
// QVariant can hold a std::function only once it is a declared metatype. The requestsOnTheWire
// table needs this, as it keeps one callable per row and reads it back with QFETCH.
Q_DECLARE_METATYPE(Operation)

namespace {

// The path is built from the source directory given at compile time, so the fixtures are found
// whatever directory the test is run from.
const QString kFixtures =
    QStringLiteral(PARLORA_SOURCE_DIR "/tests/peers/fixtures/chat-server.json");

// Keeps the message of each report and ignores the second argument, so a test can count reports.
class RecordingReporter final : public CrashReporter {
public:
    void capture(const QString& message, const QString&) override { messages << message; }
    QStringList messages;
};

// The frames the server received from `from` on, with each request's acknowledgement id taken
// out ("42[...]"), so that expectations do not depend on how many requests came before.
QStringList requests(ChatServerPeer& peer, qsizetype from = 0) {
    // At least one digit must follow 42, so 4213["operator/getAllChats"] becomes
    // 42["operator/getAllChats"], while a frame without an id, or the connect frame 40, stays as
    // it is. Being static, the pattern is built once.
    static const QRegularExpression ackId(QStringLiteral("^42\\d+"));
    QStringList out;
    // One snapshot serves both the loop bound and the indexing, so a frame that arrives meanwhile
    // cannot put them out of step.
    const QStringList frames = peer.frames();
    for (qsizetype i = from; i < frames.size(); ++i)
        out << QString(frames[i]).replace(ackId, QStringLiteral("42"));
    return out;
}

// Null except while a test captures the log. It points at a list local to that test, so it must be
// null again before the list goes out of scope.
QStringList* capturedLog = nullptr;

// qInstallMessageHandler takes a plain function pointer, which a lambda with captures cannot
// become. That is why the target list is reached through a global.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (capturedLog)
        capturedLog->append(message);
}

// Comparing chats as JSON text covers all the fields that toJson() writes, and a failed QCOMPARE
// prints both texts.
QString chatText(const fire::FireChat& chat) {
    return QString::fromStdString(chat.toJson().dump());
}

}  // namespace

class TstChatServerService : public QObject {
    Q_OBJECT

    // One signed-in operator ("op1") served by one node chat server with the fixture answers.
    struct Harness {
        // Declaration order matters here: the service is built on the session and the clock, so
        // they come first and, as members are destroyed in reverse, outlive it. The event
        // subscriptions also end before the session whose bus they use.
        VirtualTime time;
        ChatServerPeer peer{ChatServerPeer::Options{"test-token", kFixtures}};
        FakeAppSession session;
        std::unique_ptr<ChatServerService> service;
        EventStorage events{session.bus};
        QStringList log;

        // A constructor cannot fail a test, so the result of starting the peer is kept here for
        // init(), or for a test that starts the service itself.
        bool started = false;

        explicit Harness(bool visitorsEnabled = true) {
            started = peer.start();
            session.data = chatServerAppData(peer.url(), QStringLiteral("op1"), visitorsEnabled);
            service = std::make_unique<ChatServerService>(session, time);
            // The handlers write to one shared list, so a test can check the order across event
            // types as well as the events themselves. Nothing is logged for types without a
            // handler here.
            events.on<ChatReconnectEvent>(
                [this](const ChatReconnectEvent&) { log << "reconnect"; });
            events.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent& e) {
                // The key is optional. An event without one still leaves a line, "user " with
                // nothing after it, so it cannot pass unnoticed.
                log << "user " + e.user.key().value_or(QString());
            });
            events.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent& e) {
                log << "chat " + e.chat.key().value_or(QString());
            });
            events.on<ChatCreatedEvent>([this](const ChatCreatedEvent& e) {
                log << "created " + e.chat.key().value_or(QString());
            });
            events.on<ChatDeletedEvent>(
                [this](const ChatDeletedEvent& e) { log << "chat gone " + e.chatKey; });
            events.on<ChatUserDeletedEvent>(
                [this](const ChatUserDeletedEvent& e) { log << "user gone " + e.userKey; });
            events.on<VisitorDeletedEvent>(
                [this](const VisitorDeletedEvent& e) { log << "visitor gone " + e.apiVisitorId; });
        }

        // Signs in and waits for the whole first load. False means that the peer did not start,
        // that the load did not end within ten seconds, or that it ended with an error, so callers
        // wrap it in QVERIFY.
        bool init() {
            if (!started)
                return false;
            auto running = probe(service->init(QStringLiteral("test-token")));
            if (!QTest::qWaitFor([&] { return running->done; }, 10000))
                return false;
            // Delivers what is still queued when the task ends. Otherwise a check for an empty log
            // could pass merely because an event had not been handed over yet.
            QCoreApplication::processEvents();
            return !running->error;
        }

        // Kills the server, starts it again (`prepare` sets its answers) and lets the backoff
        // delay pass.
        bool restartServer(const std::function<void()>& prepare = {}) {
            // Needs a service that still has its socket. The spy is attached before the restart,
            // so the reconnected signal cannot be missed however soon it comes.
            SocketIoClient* socket = service->socket();
            QSignalSpy reconnected(socket, &SocketIoClient::reconnected);
            if (!peer.restart())
                return false;
            // The client must have noticed the loss before the clock moves: time advanced earlier
            // would not count towards a delay that has yet to begin.
            if (!QTest::qWaitFor([&] { return !socket->isConnected(); }, 5000))
                return false;
            // At this point the new server is up, but the client is still waiting on a clock that
            // stands still. Answers and holds set here are therefore in place before the first
            // request of the new connection.
            if (prepare)
                prepare();
            // Only the delay is virtual. Connecting itself takes real time, hence the wait on the
            // spy afterwards.
            time.advance(5000);
            return QTest::qWaitFor([&] { return reconnected.count() > 0; }, 10000);
        }
    };

private slots:
    void firstConnectLoadsEverythingAndFiresNothing() {
        Harness h;
        QVERIFY(h.init());
        // Compares the exact order of the frames. In Socket.IO, 40 opens the connection and 42
        // carries an event, so this is one connect followed by six load requests, with users asked
        // for before chats.
        QCOMPARE(requests(h.peer),
                 (QStringList{
                     "40", R"(42["operator/getAllUsers"])", R"(42["operator/getAllUserKeys"])",
                     R"(42["operator/getQuickAnswers"])", R"(42["operator/getAllChats"])",
                     R"(42["operator/getAllVisitorsKeys"])", R"(42["operator/getAllVisitors"])"}));
        // The token handed to init() must reach the server as the connection's authorization.
        QCOMPARE(h.peer.command("connections")[0]["authorization"].get<std::string>(),
                 std::string("test-token"));
        QCOMPARE(h.service->users().keys(), (QList<QString>{"op1", "op2", "v1", "v2"}));
        QCOMPARE(h.service->chats().keys(), (QList<QString>{"c1", "c2"}));
        QCOMPARE(h.service->userKeys().keys(), QList<qint64>{7});
        QCOMPARE(h.service->fastMessages().keys(), (QList<qint64>{3, 4}));
        QCOMPARE(h.service->visitors().keys(), QList<QString>{"501"});
        // Fields of a visitor key entry are held as text, so a flag reads back as the string
        // "true" and not as a boolean.
        QCOMPARE(h.service->visitorKeys().value("501").value("online"), QStringLiteral("true"));
        // Counted: c1 (op1's, 2 unread) is "my"; c2 (no operators, visitor offline) is "lost".
        QCOMPARE(h.service->counts().my(), 1ll);
        QCOMPARE(h.service->counts().lost(), 1ll);
        QCOMPARE(h.service->counts().visitors(), 1ll);
        // The stores went from empty to full, yet no event was fired: a first load is not reported
        // as a series of changes.
        QCOMPARE(h.log, QStringList());
    }

    void withoutVisitorRightsNoVisitorRequests() {
        Harness h(false);
        QVERIFY(h.init());
        const QStringList sent = requests(h.peer);
        // Five is the connect frame plus four loads, that is, the seven frames of a full start
        // less the two visitor requests.
        QCOMPARE(sent.size(), 5);
        QVERIFY(!sent.join(' ').contains("Visitor"));
    }

    void reconnectFiresOnceThenReloadsEverythingAndRejoins() {
        Harness h;
        QVERIFY(h.init());
        QList<fire::Message> received;
        auto joined = probe(h.service->joinChatChannel("c1"));
        QTRY_VERIFY_WITH_TIMEOUT(joined->done, 5000);
        // The returned probe is dropped at once. The callback stays registered without it, and has
        // to outlast the restart to receive m9 at the end.
        probe(h.service->onChatMessageCreated(
            "c1", [&](const fire::Message& message) { received << message; }));
        // A conversation that fetches what it missed as soon as it hears of the reconnection.
        std::shared_ptr<TaskProbe<OrderedMap<QString, fire::Message>>> catchUp;
        // A second subscriber on the same bus stands in for an open conversation. It sends its
        // request from inside the event handler, which tests that the channel is joined again
        // before any handler can send.
        EventStorage conversation(h.session.bus);
        conversation.on<ChatReconnectEvent>([&](const ChatReconnectEvent&) {
            catchUp = probe(h.service->getChatMessages("c1", QStringLiteral("2")));
        });

        QVERIFY(h.restartServer([&] {
            // The restarted server answers in its own order; meanwhile a visitor, a chat, a
            // widget, a quick reply and the visitor online have gone, and others came. An
            // entry it still names but that cannot be read keeps what the store had.
            h.peer.fixture("getAllUsers", Json::parse(R"({
                "v2": {"key": "v2", "role": "visitor", "online": true},
                "op2": {"key": "op2", "role": "operator", "online": false},
                "op1": {"key": "op1", "role": "operator", "online": true, "name": 5}})"));
            h.peer.fixture("getAllChats", Json::parse(R"({
                "c3": {"key": "c3", "siteId": 9, "apiId": 103, "widgetId": 8, "visitor": "v2", "unreadCount": 4},
                "c1": {"key": "c1", "siteId": 9, "apiId": 101, "widgetId": 8, "visitor": "v1", "operators": ["op1"]}})"));
            h.peer.fixture("getAllUserKeys", Json::parse(R"({"8": {"op1": true}})"));
            h.peer.fixture("getQuickAnswers", Json::parse(R"({
                "4": {"key": 4, "accountId": 1, "type": "account", "text": "Changed."},
                "5": {"key": 5, "accountId": 1, "type": "account", "text": "New."}})"));
            h.peer.fixture("getAllVisitorsKeys", Json::object());
            h.peer.fixture("getAllVisitors", Json::object());
        }));
        // catchUp is null until the reconnect event has fired, so the pointer is tested before it
        // is followed.
        QTRY_VERIFY_WITH_TIMEOUT(catchUp && catchUp->done, 5000);
        // Eight lines: the reconnect, two users and one gone, two chats and one gone, one visitor
        // gone. op1 adds none, because its name is a number and the entry cannot be read, but
        // since the answer still names it, it is not reported as gone either.
        QTRY_COMPARE_WITH_TIMEOUT(h.log.size(), 8, 5000);
        // Gives a surplus event the chance to arrive, so that a ninth line would fail the
        // comparison below.
        QCoreApplication::processEvents();
        // Once, before any reload; users and chats in the answer's order, then what is gone.
        QCOMPARE(h.log, (QStringList{"reconnect", "user v2", "user op2", "user gone v1", "chat c3",
                                     "chat c1", "chat gone c2", "visitor gone 501"}));
        // The events followed the order of the answer, but the store does not: op1 is listed first
        // although the server named it last.
        QCOMPARE(h.service->users().keys(), (QList<QString>{"op1", "op2", "v2"}));
        QCOMPARE(h.service->chats().keys(), (QList<QString>{"c1", "c3"}));
        QCOMPARE(h.service->getChat("c3")->unreadCount(), 4ll);
        // Widget 7 is absent from the new answer and so is dropped, and widget 8 takes its place.
        // The quick replies follow the same rule: 3 goes, 4 is replaced and 5 is added, none of it
        // visible in the log.
        QCOMPARE(h.service->userKeys().keys(), QList<qint64>{8});
        QCOMPARE(h.service->fastMessages().keys(), (QList<qint64>{4, 5}));
        QCOMPARE(h.service->fastMessages().find(4)->text(), QStringLiteral("Changed."));
        QVERIFY(h.service->visitors().isEmpty());
        QVERIFY(h.service->visitorKeys().isEmpty());
        // c1 is op1's on the widget that op1 serves now; c3 waits without operators.
        QCOMPARE(h.service->counts().my(), 1ll);
        QCOMPARE(h.service->counts().visitors(), 0ll);

        const QStringList sent = requests(h.peer);
        // The peer's record begins anew with the restart, so these are the first two frames of the
        // new connection. The join has to come directly after the connect, or messages sent in
        // between would miss the open chat.
        QCOMPARE(sent.mid(0, 2),
                 (QStringList{"40", R"(42["operator/joinChatChannel",{"chatKey":"c1"}])"}));
        // indexOf gives -1 when the frame is missing, so "greater than 1" checks both that the
        // request was sent and that it came after the connect at 0 and the join at 1.
        QVERIFY(sent.indexOf(
                    R"(42["operator/getChatMessages",{"chatKey":"c1","lastMessageId":"2"}])") > 1);
        // Only the presence of the six loads is checked, not their order, which is less strict
        // than the check of the first connect.
        for (const char* load : {"getAllUserKeys", "getQuickAnswers", "getAllUsers", "getAllChats",
                                 "getAllVisitorsKeys", "getAllVisitors"})
            QVERIFY2(sent.contains(QStringLiteral(R"(42["operator/%1"])").arg(load)), load);

        // The channel is joined again: live messages of the open chat arrive.
        h.peer.emitEvent("message.created",
                         Json::parse(R"({"key":"m9","type":"text","sender":"v1","chatKey":"c1"})"),
                         "c1");
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        QCOMPARE(received[0].key(), std::optional<QString>("m9"));
    }

    // Torn down while a reload waits for an answer: the reload ends with the service and
    // leaves nothing behind that runs later.
    void destroyedWhileAReloadWaits() {
        Harness h;
        QVERIFY(h.init());
        // The hold makes the server take the request for the chats without answering it, which
        // leaves the reload suspended in the middle.
        QVERIFY(h.restartServer([&] {
            h.peer.command("hold", {{"event", "operator/getAllChats"}});
        }));
        // The frames seen here were received since the restart, so a match comes from the reload
        // and not from the earlier init().
        QTRY_VERIFY_WITH_TIMEOUT(requests(h.peer).contains(R"(42["operator/getAllChats"])"), 5000);
        // Destroys the service under the suspended reload, then lets the clock pass the time for
        // which reload memory is kept, so that a timer left behind would run now. There is no
        // assertion after this: the test passes if nothing touches the destroyed service.
        h.service.reset();
        h.time.advance(ChatServerService::kReloadMemoryKeptMs);
        QCoreApplication::processEvents();
    }

    // A load keeps the parser of its large answers from one answer to the next, and lets it go
    // once it ends, whether all its answers came or its link dropped before the last.
    void loadsKeepTheirParserUntilTheyEnd_data() {
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("first load") << false << false;
        QTest::newRow("first load, link lost") << false << true;
        QTest::newRow("reload") << true << false;
        QTest::newRow("reload, link lost") << true << true;
    }

    void loadsKeepTheirParserUntilTheyEnd() {
        QFETCH(bool, reload);
        QFETCH(bool, linkLost);
        Harness h;
        // init() of the harness cannot be used for every row, since it waits for a complete load,
        // so the start of the peer is checked directly.
        QVERIFY(h.started);
        // Used at different moments: before init for a first load, and between restart and
        // reconnection for a reload. Holding the chats stops the load after the large users answer
        // and before the large chats answer, the gap in which the parser must be kept.
        const auto largeWithChatsHeld = [&] {
            h.peer.command("generate", {{"users", 2'000}, {"chats", 500}});
            h.peer.command("hold", {{"event", "operator/getAllChats"}});
        };
        // Stays null for a reload, which the service starts by itself and which therefore has no
        // task to await here.
        std::shared_ptr<TaskProbe<bool>> init;
        if (reload) {
            QVERIFY(h.init());
            QVERIFY(h.restartServer(largeWithChatsHeld));
        } else {
            largeWithChatsHeld();
            init = probe(h.service->init(QStringLiteral("test-token")));
        }
        // With 2,000 users stored, one large answer has been parsed and applied while the next is
        // still held back, so the load cannot have ended.
        QTRY_COMPARE_WITH_TIMEOUT(h.service->users().size(), 2'000, 10000);
        QCoreApplication::processEvents();
        // holdsSpareMemory() is static, so it speaks for the process and not for one service. It
        // must be true between two answers of the same load.
        QVERIFY(ParsedJson::holdsSpareMemory());

        if (linkLost) {
            h.peer.command("drop");
        } else {
            h.peer.command("release", {{"event", "operator/getAllChats"}});
            QTRY_COMPARE_WITH_TIMEOUT(h.service->chats().size(), 500, 10000);
        }
        if (init) {
            QTRY_VERIFY_WITH_TIMEOUT(init->done, 10000);
            // A first load whose link drops has to end with an error and not wait for the next
            // connection; with all its answers it ends without one.
            QCOMPARE(bool(init->error), linkLost);
        }
        // The clock is not advanced once the load has been let go or cut off, so the release has
        // to follow from the end of the load and not from a delay on that clock.
        QTRY_VERIFY_WITH_TIMEOUT(!ParsedJson::holdsSpareMemory(), 5000);
    }

    void localEchoThenTheServersCopyUnderTheSameKey() {
        Harness h;
        QVERIFY(h.init());
        auto joined = probe(h.service->joinChatChannel("c1"));
        QTRY_VERIFY_WITH_TIMEOUT(joined->done, 5000);
        QList<fire::Message> shown;
        probe(h.service->onChatMessageCreated("c1", [&](const fire::Message& m) { shown << m; }));

        // Nothing is awaited between this call and the checks below, so the callback must have run
        // inside sendMessage before its first suspension.
        auto sent =
            probe(h.service->sendMessage("c1", Json::parse(R"({"text":"hello","type":"text"})")));
        // Shown before the server has seen it.
        QCOMPARE(shown.size(), 1);
        // Only the server's copy has an id. The key is made by the client, 20 characters long, and
        // is what ties the two copies together.
        QVERIFY(!shown[0].id());
        const QString key = shown[0].key().value_or(QString());
        QCOMPARE(key.size(), 20);
        QCOMPARE(shown[0].sender(), QStringLiteral("op1"));
        // Equality to the millisecond is possible because the virtual clock stands still. The
        // expected frame further down relies on the same fact.
        QCOMPARE(shown[0].sentAt(), std::optional<qint64>(h.time.nowMs()));

        QTRY_VERIFY_WITH_TIMEOUT(sent->done, 5000);
        QVERIFY(!sent->error);
        // One sent message reaches the callback twice, so whoever displays messages must replace
        // by key and not append.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
        QCOMPARE(shown[1].key(), std::optional<QString>(key));
        QVERIFY(shown[1].id().has_value());
        QCOMPARE(
            requests(h.peer).last(),
            QStringLiteral(
                R"(42["operator/message",{"chatKey":"c1","data":{"text":"hello","type":"text","sender":"op1","status":"sent","key":"%1","sentAt":%2}}])")
                .arg(key)
                .arg(h.time.nowMs()));
    }

    // Each row pairs one call with the exact frames it must cause after a finished init. A star
    // stands for a generated key or send time, which the test replaces before comparing.
    void requestsOnTheWire_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("expected");
        using Op = Operation;

        QTest::newRow("updateChat") << Op([](ChatServerService& s) {
            return s.updateChat("k", Json::parse(R"({"status":"ended"})"));
        }) << QStringList{R"(42["operator/updateChat",{"chatKey":"k","data":{"status":"ended"}}])"};
        QTest::newRow("updateMessage")
            << Op([](ChatServerService& s) {
                   return s.updateMessage("k", "m", Json::parse(R"({"text":"x"})"));
               })
            << QStringList{
                   R"(42["operator/updateMessage",{"chatKey":"k","messageKey":"m","data":{"text":"x"}}])"};
        // Passing a message key turns the send into an update. Sender and status are still filled
        // in, but no new key or send time, so an edited message keeps its own.
        QTest::newRow("edit")
            << Op([](ChatServerService& s) {
                   return s.sendMessage("k", Json::parse(R"({"text":"y","type":"text"})"),
                                        QStringLiteral("m1"));
               })
            << QStringList{
                   R"(42["operator/updateMessage",{"chatKey":"k","messageKey":"m1","data":{"text":"y","type":"text","sender":"op1","status":"sent"}}])"};
        // Two frames in a fixed order: first the request that connects the operator, then a
        // message of type "joined" sent in that operator's name. Disconnecting mirrors this with
        // "left".
        QTest::newRow("connectOperator")
            << Op([](ChatServerService& s) { return s.connectOperator("k", "op1", {}); })
            << QStringList{
                   R"(42["operator/connectToChat",{"chatKey":"k","userKey":"op1"}])",
                   R"(42["operator/message",{"chatKey":"k","data":{"type":"joined","sender":"op1","status":"sent","key":"*","sentAt":*}}])"};
        QTest::newRow("disconnectOperator")
            << Op([](ChatServerService& s) { return s.disconnectOperator("k", "op1", {"op1"}); })
            << QStringList{
                   R"(42["operator/disconnectFromChat",{"chatKey":"k","userKey":"op1"}])",
                   R"(42["operator/message",{"chatKey":"k","data":{"type":"left","sender":"op1","status":"sent","key":"*","sentAt":*}}])"};
        // This row needs a stored chat, c1, where others use the unknown "k". The call names no
        // sender, so the r1 in the frame comes from what the service holds. The type "system" is
        // added while the given subType is kept.
        QTest::newRow("robot")
            << Op([](ChatServerService& s) {
                   return s.sendMessageRobot("c1",
                                             Json::parse(R"({"subType":"text","text":"closed"})"));
               })
            << QStringList{
                   R"(42["operator/message",{"chatKey":"c1","data":{"subType":"text","text":"closed","type":"system","sender":"r1","status":"sent","key":"*","sentAt":*}}])"};
        QTest::newRow("join") << Op([](ChatServerService& s) { return s.joinChatChannel("k"); })
                              << QStringList{R"(42["operator/joinChatChannel",{"chatKey":"k"}])"};
        QTest::newRow("leave") << Op([](ChatServerService& s) { return s.leaveChatChannel("k"); })
                               << QStringList{R"(42["operator/leaveChatChannel",{"chatKey":"k"}])"};
        // The wrapper turns a task with a result into one without, to fit Operation. The key and
        // the task are named locals of the coroutine, so they live until the await is over.
        // Without a last message id the request carries an explicit null.
        QTest::newRow("messages") << Op([](ChatServerService& s) -> QCoro::Task<> {
            const QString chatKey = QStringLiteral("k");
            auto messages = s.getChatMessages(chatKey);
            co_await std::move(messages);
        }) << QStringList{R"(42["operator/getChatMessages",{"chatKey":"k","lastMessageId":null}])"};
        QTest::newRow("typing")
            << Op([](ChatServerService& s) {
                   return s.sendPrinting("k", "op1",
                                         Json::parse(R"({"type":"text","message":"hel"})"));
               })
            << QStringList{
                   R"(42["operator/printing",{"chatKey":"k","data":{"type":"text","message":"hel","userKey":"op1"}}])"};
        // Clearing uses the same event as typing and sends type and message as explicit nulls
        // instead of leaving them out.
        QTest::newRow("typing cleared")
            << Op([](ChatServerService& s) { return s.removePrinting("k", "op1"); })
            << QStringList{
                   R"(42["operator/printing",{"chatKey":"k","data":{"userKey":"op1","type":null,"message":null}}])"};
        // The fields go out flat, without a "data" member. serviceId, accountId and key are added
        // by the service, as the caller passes just the change.
        QTest::newRow("updateUser")
            << Op([](ChatServerService& s) {
                   return s.updateUser("op1", Json::parse(R"({"online":false})"));
               })
            << QStringList{
                   R"(42["operator/updateUser",{"online":false,"serviceId":5,"accountId":6,"key":"op1"}])"};
        // There is no combined request: three message keys give three frames, in the order of the
        // list.
        QTest::newRow("read marks")
            << Op([](ChatServerService& s) {
                   return s.updateMessagesStatus("k", {"a", "b", "c"});
               })
            << QStringList{
                   R"(42["operator/updateMessage",{"chatKey":"k","messageKey":"a","data":{"status":"read"}}])",
                   R"(42["operator/updateMessage",{"chatKey":"k","messageKey":"b","data":{"status":"read"}}])",
                   R"(42["operator/updateMessage",{"chatKey":"k","messageKey":"c","data":{"status":"read"}}])"};
        // These calls must end without an error and without sending anything, which the empty list
        // of frames expresses.
        QTest::newRow("no server work") << Op([](ChatServerService& s) -> QCoro::Task<> {
            const QString chatKey = QStringLiteral("k");
            auto started = s.setChatStarted(chatKey);
            co_await std::move(started);
            auto unread = s.setLastMessageUnread(chatKey);
            co_await std::move(unread);
            auto removed = s.onChatMessageRemoved(chatKey, [](const QString&) {});
            co_await std::move(removed);
            auto listeners = s.removeListeners();
            co_await std::move(listeners);
        }) << QStringList{};
    }

    void requestsOnTheWire() {
        QFETCH(Operation, operation);
        QFETCH(QStringList, expected);
        Harness h;
        QVERIFY(h.init());
        // Marks where the frames of init() end, so that just those of the operation are compared.
        const qsizetype before = h.peer.frames().size();
        auto done = probe(operation(*h.service));
        QTRY_VERIFY_WITH_TIMEOUT(done->done, 5000);
        // Checked before the frames, so that a failed operation shows its own error text and not
        // merely a missing frame.
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QTRY_COMPARE_WITH_TIMEOUT(h.peer.frames().size(), before + expected.size(), 5000);
        const QStringList sent = requests(h.peer, before);
        // Matches a key of exactly 20 characters from the given alphabet, directly followed by a
        // numeric send time. A generated key of another length is not replaced by a star, so the
        // row fails.
        static const QRegularExpression generated(
            QStringLiteral(R"("key":"[-0-9A-Za-z_]{20}","sentAt":\d+)"));
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(QString(sent[i]).replace(generated, QStringLiteral(R"("key":"*","sentAt":*)")),
                     expected[i]);
    }

    void readMarksDoNotWaitForTheServer() {
        Harness h;
        QVERIFY(h.init());
        // The answers to the three updates are held back and never released in this test, so
        // anything that waits for them would hang.
        h.peer.command("hold", {{"event", "operator/updateMessage"}});
        const qsizetype before = h.peer.frames().size();
        auto marks = probe(h.service->updateMessagesStatus("k", {"a", "b", "c"}));
        // Done straight after the call, with no turn of the event loop in between. The three
        // frames must still arrive, so no update may wait for the answer to the one before it.
        QVERIFY(marks->done);
        QTRY_COMPARE_WITH_TIMEOUT(h.peer.frames().size(), before + 3, 5000);
    }

    void chatMessagesSkipUnreadableEntries() {
        Harness h;
        QVERIFY(h.init());
        auto messages = probe(h.service->getChatMessages("c1"));
        QTRY_VERIFY_WITH_TIMEOUT(messages->done, 5000);
        // The whole key list is compared, so the test fails if an unreadable entry gets in and
        // also if one takes its readable neighbours out with it.
        QCOMPARE(messages->value->keys(), (QList<QString>{"m1", "m2", "m3"}));
        QCOMPARE(messages->value->value("m3").type(), MessageType::text);
    }

    void chatUpdatedMerge_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("changes");  // "" when the event is ignored

        QTest::newRow("unread count only") << R"({"key":"c1","unreadCount":3})"
                                           << R"({"unreadCount":3})";
        // One field of the wrong kind drops the whole event: the text "3" is not converted to a
        // number.
        QTest::newRow("unread count as text") << R"({"key":"c1","unreadCount":"3"})"
                                              << "";
        QTest::newRow("status") << R"({"key":"c1","status":"ended"})"
                                << R"({"status":"ended"})";
        // An explicit null clears the field, whereas a field that is absent keeps its stored
        // value.
        QTest::newRow("operators cleared by null") << R"({"key":"c1","operators":null})"
                                                   << R"({"operators":null})";
        // A list is taken whole or not at all. The 5 is not skipped to leave op2 alone.
        QTest::newRow("operators with a number") << R"({"key":"c1","operators":["op2",5]})"
                                                 << "";
        QTest::newRow("flags") << R"({"key":"c1","noAnswerRequired":true,"visitorBlocked":true})"
                               << R"({"noAnswerRequired":true,"visitorBlocked":true})";
        QTest::newRow("flag as number") << R"({"key":"c1","noAnswerRequired":1})"
                                        << "";
        // A time with a fraction is accepted and cut, not rounded: 1700000005000.7 becomes
        // 1700000005000, where rounding would give 1700000005001.
        QTest::newRow("times and counts")
            << R"({"key":"c1","startedAt":1700000005000.7,"messagesCount":9})"
            << R"({"startedAt":1700000005000,"messagesCount":9})";
        // The nested message is read and written again as a message, which fills in what the
        // payload left out: status becomes "sent" and target null.
        QTest::newRow("last message")
            << R"({"key":"c1","lastMessage":{"key":"m5","sender":"op1","sentAt":5,"text":"ok","type":"text"}})"
            << R"({"lastMessage":{"key":"m5","sender":"op1","sentAt":5,"status":"sent","text":"ok","target":null,"type":"text"}})";
        // siteId, visitor and robot are ignored here without spoiling the event. A count of 0 is a
        // real value and replaces the stored 2.
        QTest::newRow("fields that do not merge")
            << R"({"key":"c1","siteId":1,"visitor":"x","robot":"r9","unreadCount":0})"
            << R"({"unreadCount":0})";
    }

    void chatUpdatedMerge() {
        QFETCH(QString, payload);
        QFETCH(QString, changes);
        VirtualTime time;
        const fire::FireChat stored = fire::FireChat::fromJson(
            Json::parse(
                R"({"key":"c1","siteId":9,"apiId":101,"widgetId":7,"visitor":"v1","robot":"r1",
                "operators":["op1"],"createdAt":1700000000000,"unreadCount":2,"messagesCount":5,
                "lastMessage":{"key":"m2","sender":"v1","sentAt":1700000001000,"text":"hi","type":"text"}})"),
            time);
        const auto merged =
            chat_server::mergeChatUpdate(stored, Json::parse(payload.toStdString()), time);
        // An ignored event must give no chat at all, not an unchanged copy, so the caller can tell
        // that there is nothing to store.
        QCOMPARE(merged.has_value(), !changes.isEmpty());
        if (!merged)
            return;
        // The expectation starts from the stored chat and overlays the listed changes, so a field
        // that changed without being listed fails the test too.
        Json expected = stored.toJson();
        const Json changed = Json::parse(changes.toStdString());
        for (const auto& [key, value] : changed.items()) expected[key] = value;
        QCOMPARE(chatText(*merged), QString::fromStdString(expected.dump()));
    }

    // A reload compares a widget's users with the stored ones without reading them into a map:
    // it must agree with the map that reading would give, order included.
    void sameUserKeysAgreesWithTheMapItWouldRead_data() {
        // The stored map in the test is op1 true, then op2 false. Each row says whether the answer
        // reads as exactly that.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same") << R"({"op1":true,"op2":false})" << true;
        QTest::newRow("another order") << R"({"op2":false,"op1":true})" << false;
        QTest::newRow("a flag changed") << R"({"op1":true,"op2":true})" << false;
        QTest::newRow("one more") << R"({"op1":true,"op2":false,"op3":true})" << false;
        QTest::newRow("one less") << R"({"op1":true})" << false;
        // op22 starts with op2 and has the same flag, so a comparison by prefix would wrongly
        // accept it.
        QTest::newRow("a longer key") << R"({"op1":true,"op22":false})" << false;
        // Members whose value is no boolean are left out, so x and y vanish and the two remaining
        // entries equal the stored ones.
        QTest::newRow("members that are no flag are not read")
            << R"({"op1":true,"x":1,"op2":false,"y":null})" << true;
        // The last value counts, at the place of the first appearance: op1 false, op2 false, op1
        // true reads as op1 true, op2 false.
        QTest::newRow("a repeated key reads once")
            << R"({"op1":false,"op2":false,"op1":true})" << true;
        QTest::newRow("not a map") << R"([true])" << false;
    }

    void sameUserKeysAgreesWithTheMapItWouldRead() {
        QFETCH(QString, answer);
        QFETCH(bool, same);
        const OrderedMap<QString, bool> held{{"op1", true}, {"op2", false}};
        const ParsedJson parsed = ParsedJson::parse(answer.toStdString());
        // The direct comparison and the one through a map are held to the same expectation. If the
        // reading rules of one change without the other, a row fails.
        QCOMPARE(chat_server::sameUserKeys(held, parsed.root()), same);
        QCOMPARE(chat_server::userKeyMap(parsed.root()).entries() == held.entries(), same);
    }

    void serverEventsReachTheStore() {
        Harness h;
        QVERIFY(h.init());
        const auto send = [&](const char* event, const char* payload) {
            h.peer.emitEvent(event, Json::parse(payload));
        };
        send("chat.updated", R"({"key":"c1","unreadCount":"3"})");  // ignored: wrong kind
        send("chat.updated", R"({"key":"nope","unreadCount":3})");  // ignored: unknown chat
        send("chat.updated", R"({"key":"c1","unreadCount":7})");
        send("chat.created", R"({"key":"c3","siteId":9,"apiId":103,"widgetId":7,"visitor":"v1"})");
        send("user.created", R"({"key":"u9","role":"operator","name":"New"})");
        send("user.updated", R"({"key":"op2","role":"operator","online":false})");
        // Ids may come as text or as number. Here the text "8" becomes the numeric key 8, and
        // further down the number 501 finds the visitor stored under the text "501".
        send("user-keys.updated", R"({"widgetId":"8","keys":{"op1":true}})");
        send("quick-answer.created",
             R"({"fastMessageId":"5","type":"user","userId":1,"text":"Mine"})");
        send("quick-answer.updated", R"({"fastMessageId":"3","type":"account","text":"Changed"})");
        send("quick-answer.removed", R"({"fastMessageId":"4"})");
        send("visitor.updated", R"({"apiVisitorId":501,"hits":9})");
        send("visitor.updated", R"({"apiVisitorId":999,"hits":9})");  // not stored: nothing added
        // A pushed entry is filed under its widget id, so 7 is the key and 777 a field inside,
        // while the deletion that follows names its entry by visitor id.
        send("visitor-key.created", R"({"widgetId":7,"apiVisitorId":777,"online":true})");
        send("visitor-key.deleted", R"({"apiVisitorId":"501"})");
        // Sent last on purpose: one connection delivers in order, so once c2 is gone the earlier
        // events have been handled and the stores can be checked without further waits.
        send("chat.deleted", R"({"key":"c2"})");
        QTRY_VERIFY_WITH_TIMEOUT(!h.service->chats().contains("c2"), 5000);

        QCOMPARE(h.service->getChat("c1")->unreadCount(), 7ll);
        QCOMPARE(h.service->chats().keys(), (QList<QString>{"c1", "c3"}));
        QVERIFY(h.service->users().contains("u9"));
        QCOMPARE(h.service->getUser("op2")->online(), false);
        QCOMPARE(h.service->userKeys().keys(), (QList<qint64>{7, 8}));
        QCOMPARE(h.service->fastMessages().keys(), (QList<qint64>{3, 5}));
        QCOMPARE(h.service->fastMessages().value(3).text(), QStringLiteral("Changed"));
        QCOMPARE(h.service->visitors().keys(), QList<QString>{"501"});
        QCOMPARE(h.service->visitors().value("501").hits(), 9ll);
        QCOMPARE(h.service->visitorKeys().keys(), QList<QString>{"7"});
        QCOMPARE(h.service->visitorKeys().value("7").value("apiVisitorId"), QStringLiteral("777"));
        // Four lines for fifteen events. The two ignored chat updates leave none, nor does the
        // created user, although u9 is stored; changes to user keys, quick replies and visitors
        // add none either.
        QTRY_COMPARE_WITH_TIMEOUT(
            h.log, (QStringList{"chat c1", "created c3", "user op2", "chat gone c2"}), 5000);
    }

    void typingSetsAndClearsOneUsersEntries() {
        Harness h;
        QVERIFY(h.init());
        h.peer.emitEvent(
            "chat.printing",
            Json::parse(R"({"chatKey":"c1","userKey":"A","type":"text","message":"hi"})"));
        h.peer.emitEvent(
            "chat.printing",
            Json::parse(R"({"chatKey":"c1","userKey":"B","type":"text","message":"yo"})"));
        h.peer.emitEvent(
            "chat.printing",
            Json::parse(R"({"chatKey":"c1","userKey":"A","type":null,"message":null})"));
        h.peer.emitEvent(
            "chat.printing",
            Json::parse(R"({"chatKey":"zz","userKey":"A","type":"text","message":"x"})"));
        // Four events but three lines, as the one for the unknown chat zz fires nothing. A starts,
        // B starts and A stops, so both maps are left with B alone.
        QTRY_COMPARE_WITH_TIMEOUT(h.log.size(), 3, 5000);
        const fire::FireChat chat = *h.service->getChat("c1");
        QCOMPARE(chat.userText()->keys(), QList<QString>{"B"});
        QCOMPARE(chat.userText()->value("B"), QStringLiteral("yo"));
        QCOMPARE(chat.userActivity()->keys(), QList<QString>{"B"});
        QCOMPARE(chat.userActivity()->value("B"), QStringLiteral("text"));

        // A stop without any activity hands the chat on unchanged.
        const fire::FireChat c2 = *h.service->getChat("c2");
        h.peer.emitEvent("chat.printing",
                         Json::parse(R"({"chatKey":"c2","userKey":"A","type":null})"));
        // The event is still fired, which makes the fourth line, even though the stored chat
        // compares equal to the copy taken before.
        QTRY_COMPARE_WITH_TIMEOUT(h.log.size(), 4, 5000);
        QCOMPARE(*h.service->getChat("c2"), c2);
    }

    void messageEventsFindTheirConversation() {
        Harness h;
        QVERIFY(h.init());
        auto joined = probe(h.service->joinChatChannel("c1"));
        QTRY_VERIFY_WITH_TIMEOUT(joined->done, 5000);
        QStringList got;
        probe(h.service->onChatMessageCreated(
            "c1", [&](const fire::Message& m) { got << "new " + *m.key(); }));
        probe(h.service->onChatMessageUpdated(
            "c1", [&](const fire::Message& m) { got << "changed " + *m.key(); }));
        // The chat may be named by chatKey or by chat_key. Message c names no chat and d has no
        // type, so neither reaches a callback.
        h.peer.emitEvent("message.created",
                         Json::parse(R"({"key":"a","type":"text","sender":"v1","chatKey":"c1"})"));
        h.peer.emitEvent("message.created",
                         Json::parse(R"({"key":"b","type":"text","sender":"v1","chat_key":"c1"})"));
        h.peer.emitEvent("message.created",
                         Json::parse(R"({"key":"c","type":"text","sender":"v1"})"));
        h.peer.emitEvent("message.created",
                         Json::parse(R"({"key":"d","sender":"v1","chatKey":"c1"})"));  // no type
        h.peer.emitEvent(
            "message.updated",
            Json::parse(
                R"({"key":"a","type":"text","sender":"v1","chatKey":"c1","text":"edited"})"));
        // The update is sent last. Had c or d been delivered, the third entry would be one of them
        // and the comparison below would fail.
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 3, 5000);
        QCOMPARE(got, (QStringList{"new a", "new b", "changed a"}));
    }

    void leavingForgetsTheCallbacksAtOnce() {
        Harness h;
        QVERIFY(h.init());
        auto joined = probe(h.service->joinChatChannel("c1"));
        QTRY_VERIFY_WITH_TIMEOUT(joined->done, 5000);
        int calls = 0;
        probe(h.service->onChatMessageCreated("c1", [&](const fire::Message&) { ++calls; }));
        // Without the answer the leave cannot complete, which keeps open the window in which late
        // messages still arrive.
        h.peer.command("hold", {{"event", "operator/leaveChatChannel"}});
        auto left = probe(h.service->leaveChatChannel("c1"));
        // The server still has us in the room and its answer has not come.
        h.peer.emitEvent("message.created",
                         Json::parse(R"({"key":"a","type":"text","sender":"v1","chatKey":"c1"})"));
        // Works as a marker: it is sent after the message, so once its log line appears the
        // message has been dealt with and a count of zero means something.
        h.peer.emitEvent("chat.updated", Json::parse(R"({"key":"c1","unreadCount":1})"));
        QTRY_COMPARE_WITH_TIMEOUT(h.log.size(), 1, 5000);
        QVERIFY(!left->done);
        QCOMPARE(calls, 0);
    }

    void chatDeletedWithoutKeyIsReportedAndTheClientGoesOn() {
        // The registry takes ownership of the reporter, so the returned pointer is valid only
        // until the reporter is removed at the end.
        auto* reporter =
            Registry::instance().put<CrashReporter>(std::make_unique<RecordingReporter>());
        Harness h;
        QVERIFY(h.init());
        h.peer.emitEvent("chat.deleted", Json::parse(R"({"chat":"c2"})"));
        // A correct deletion right behind the broken one shows that the handler still works, and
        // its effect marks the moment when the broken one has been processed.
        h.peer.emitEvent("chat.deleted", Json::parse(R"({"key":"c2"})"));
        QTRY_VERIFY_WITH_TIMEOUT(!h.service->chats().contains("c2"), 5000);
        QCOMPARE(static_cast<RecordingReporter*>(reporter)->messages.size(), 1);
        QVERIFY(h.service->socket()->isConnected());
        // The registry is shared by the whole process, so the reporter is taken out again for the
        // tests that follow. This has to come after its count has been read.
        Registry::instance().remove<CrashReporter>({}, true);
    }

    // A link that the server ends or refuses: the REST API's verdict on the session decides
    // between signing out and coming back.
    void endedOrRefusedLinksAskTheSession_data() {
        // Of the outcomes listed, only a 401 signs the operator out. A valid session, a server
        // error and no answer at all lead to another attempt.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("sessionStatus");  // 0: no answer
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("server disconnect, session holds") << "disconnect" << 200 << false;
        QTest::newRow("server disconnect, REST down") << "disconnect" << 0 << false;
        QTest::newRow("server disconnect, REST 500") << "disconnect" << 500 << false;
        QTest::newRow("refused, session holds") << "refuse" << 200 << false;
        QTest::newRow("refused, token revoked") << "refuse" << 401 << true;
        QTest::newRow("server disconnect, token revoked") << "disconnect" << 401 << true;
    }
    void endedOrRefusedLinksAskTheSession() {
        QFETCH(QString, how);
        QFETCH(int, sessionStatus);
        QFETCH(bool, signsOut);
        Harness h;
        int checks = 0;
        h.service->setSessionCheck([&]() -> QCoro::Task<std::optional<int>> {
            ++checks;
            // A status of 0 in the table becomes an empty result, the form in which the check says
            // that it got no answer.
            co_return sessionStatus ? std::optional<int>(sessionStatus) : std::nullopt;
        });
        QVERIFY(h.init());
        QSignalSpy lost(h.service.get(), &DbService::connectionLost);
        QSignalSpy restored(h.service.get(), &DbService::connectionRestored);
        SocketIoClient* socket = h.service->socket();
        // To be refused the client has to connect again, so the peer first stops accepting the
        // token and then drops the link. The delay may pass only after the client has seen the
        // loss.
        if (how == "refuse") {
            h.peer.command("token", {{"token", "revoked"}});
            h.peer.command("drop");
            QTRY_VERIFY_WITH_TIMEOUT(!socket->isConnected(), 5000);
            h.time.advance(5000);
        } else {
            // Here the server ends the link itself, and the session is asked at once, without any
            // advance of the clock.
            h.peer.command("disconnect");
        }
        QTRY_COMPARE_WITH_TIMEOUT(checks, 1, 5000);
        QVERIFY(lost.count() >= 1);
        const int attemptsBefore = int(h.peer.command("connections").size());
        // The token is accepted again before the next attempt. Otherwise a client whose session
        // holds would just be refused once more and never log a reconnect.
        if (how == "refuse" && !signsOut)
            h.peer.command("token", {{"token", "test-token"}});
        h.time.advance(5000);
        if (signsOut) {
            QTRY_COMPARE_WITH_TIMEOUT(h.session.logouts, 1, 5000);
            // That something does not happen cannot be polled for, so a short real wait gives a
            // stray attempt or a second logout the time to show up.
            QTest::qWait(100);
            QCOMPARE(int(h.peer.command("connections").size()), attemptsBefore);
            QCOMPARE(h.session.logouts, 1);
            QVERIFY(!h.log.contains("reconnect"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(h.log.contains("reconnect"), 10000);
        QVERIFY(socket->isConnected());
        QCOMPARE(h.session.logouts, 0);
        // However often the loss was signalled, the recovery is signalled exactly once.
        QCOMPARE(restored.count(), 1);
    }

    void refusalsKeepAskingWithGrowingDelays() {
        Harness h;
        int checks = 0;
        h.service->setSessionCheck([&]() -> QCoro::Task<std::optional<int>> {
            ++checks;
            co_return std::optional<int>(200);
        });
        QVERIFY(h.init());
        // The server now accepts another token only, so the attempts after the disconnect are
        // refused and each one leads to a new session check.
        h.peer.command("token", {{"token", "other"}});
        h.peer.command("disconnect");
        QTRY_COMPARE_WITH_TIMEOUT(checks, 1, 5000);
        // The first check belongs to the disconnect itself. Each turn then lets one delay pass and
        // expects exactly one more check, so the count goes 2, 3, 4.
        for (int attempt = 2; attempt <= 4; ++attempt) {
            h.time.advance(5000);
            QTRY_COMPARE_WITH_TIMEOUT(checks, attempt, 5000);
        }
        // Never more than one attempt per backoff delay, never a storm.
        QCOMPARE(int(h.peer.command("connections").size()), 1 + 3);
        QCOMPARE(h.session.logouts, 0);
    }

    // Hostile events change nothing they should not, leave the counters sound, and are logged
    // by their kind and the field at fault, never with what they carry.
    void hostileEventsAreDroppedAndLoggedWithoutContent() {
        Harness h;
        QVERIFY(h.init());
        const qint64 unread = h.service->counts().unreadMessages();
        QStringList log;
        capturedLog = &log;
        const auto previous = qInstallMessageHandler(capture);
        const auto send = [&](const char* event, const char* payload) {
            h.peer.emitEvent(event, Json::parse(payload));
        };
        // This is the largest qint64. It is a valid integer, yet must be refused, since adding it
        // to a total with other unread messages would overflow. A negative count is refused just
        // the same.
        send("chat.updated", R"({"key":"c1","unreadCount":9223372036854775807})");
        send("chat.updated", R"({"key":"c1","unreadCount":-3})");
        send("chat.updated", R"({"key":"nope","lastMessage":{"text":"SECRET"}})");
        send("chat.created", R"({"key":"c9","siteId":"SECRET","apiId":1,"widgetId":7})");
        send("user-keys.updated", R"({"keys":{"SECRET":true}})");
        send("quick-answer.created", R"({"text":"SECRET"})");
        send("visitor.updated", R"({"apiVisitorId":999,"name":"SECRET"})");
        send("chat.printing", R"({"chatKey":"nope","message":"SECRET"})");
        send("visitor.deleted", R"({"name":"SECRET"})");
        // The result is kept in a variable because a QTRY macro would leave the function on
        // failure, with the handler still installed and capturedLog pointing at a dead list. The
        // last event sent is awaited, so the lines of the earlier ones are there too.
        const bool allArrived = QTest::qWaitFor(
            [&] { return log.join('\n').contains("visitor.deleted dropped"); }, 5000);
        qInstallMessageHandler(previous);
        capturedLog = nullptr;
        QVERIFY(allArrived);
        const QString all = log.join('\n');
        // The lines are searched as fragments. For chat.created the prefix and siteId are looked
        // for separately, so the wording between them is left open.
        for (const char* line :
             {"chat.updated dropped: fields", "chat.updated dropped: key",
              "chat.created dropped:", "siteId", "user-keys.updated dropped: widgetId",
              "quick-answer.created dropped: fastMessageId",
              "visitor.updated dropped: apiVisitorId", "chat.printing dropped: chatKey",
              "visitor.deleted dropped: apiVisitorId"})
            QVERIFY2(all.contains(QLatin1String(line)), qPrintable(line + ("\n" + all)));
        QVERIFY2(!all.contains("SECRET"), qPrintable(all));
        QCOMPARE(h.service->counts().unreadMessages(), unread);
        QCOMPARE(h.service->getChat("c1")->unreadCount(), 2ll);
        QVERIFY(!h.service->chats().contains("c9"));
    }

    void destroyEndsAStartThatWaitsForItsFirstConnection() {
        Harness h;
        // The session is reported as valid, so the refusals do not end in a sign-out and the start
        // goes on waiting for as long as the service lives.
        h.service->setSessionCheck([]() -> QCoro::Task<std::optional<int>> { co_return 200; });
        QVERIFY(h.started);
        h.peer.command("token", {{"token", "other"}});  // refused until further notice
        auto starting = probe(h.service->init(QStringLiteral("test-token")));
        QTRY_VERIFY_WITH_TIMEOUT(h.peer.command("connections").size() >= 1, 5000);
        QVERIFY(!starting->done);
        auto destroyed = probe(h.service->destroy());
        // The start must end with an error and not stay suspended, or whoever awaits init() would
        // never continue.
        QTRY_VERIFY_WITH_TIMEOUT(starting->done, 5000);
        QVERIFY(starting->error);
        QVERIFY(destroyed->done);
    }

    void destroyClosesTheSocketAndFailsWaitingRequests() {
        Harness h;
        QVERIFY(h.init());
        h.peer.command("hold", {{"event", "operator/getChatMessages"}});
        auto waiting = probe(h.service->getChatMessages("c1"));
        // Six load requests plus this one make seven. Waiting for them ensures that the request is
        // pending at the server when the service is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(h.peer.command("events").size() >= 7, 5000);
        auto destroyed = probe(h.service->destroy());
        // No turn of the event loop lies between the call and these checks: destroy() completes at
        // once and fails the pending request on its way.
        QVERIFY(destroyed->done);
        QVERIFY(waiting->done && waiting->error);
        QVERIFY(!h.service->socket());
        // The server learns of the closing over the network, so its client count is polled while
        // the local effects are checked directly.
        QTRY_COMPARE_WITH_TIMEOUT(h.peer.command("clients").get<int>(), 0, 5000);
        // A request after destroy() must fail immediately instead of waiting for a connection that
        // will not come.
        auto after = probe(h.service->updateChat("c1", Json::object()));
        QVERIFY(after->done && after->error);
    }
};

// Supplies a main with a QCoreApplication, enough for sockets and timers without a display. The
// moc output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TstChatServerService)
#include "tst_chat_server_service.moc"
