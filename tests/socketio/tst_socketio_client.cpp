/*
 * Runs a SocketIoClient against a ChatServerPeer and checks what goes over the wire, how requests
 * end and when a lost link comes back. Two clocks are at work: the client's deadlines and backoff
 * follow a virtual clock moved by hand, while socket traffic needs the real event loop. A typical
 * test therefore advances the virtual time to make a timer fire, then waits in real time for the
 * network result. The peer is steered by named commands, which also report what it has seen.
 * Requests are wrapped in a probe, whose done, value and error can be read without blocking.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/infrastructure/socketio/SocketIoClient.h"
#include "core/infrastructure/socketio/SocketIoError.h"
#include "support/ChatServerPeer.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

using Json = nlohmann::ordered_json;

namespace {

// The token travels as the authorization header, so passing a wrong one is enough to get a
// refusal. The client keeps a pointer to the clock, which must outlive it. The URL is read once
// here, so the tests that kill and restart the peer rely on it coming back at the same address.
std::unique_ptr<SocketIoClient> makeClient(const ChatServerPeer& peer, VirtualTime& time,
                                           const QByteArray& token) {
    SocketIoOptions options;
    options.url = peer.url();
    options.extraHeaders = {{"authorization", token}};
    options.time = &time;
    return std::make_unique<SocketIoClient>(options);
}

// Counts the entries of a JSON list, such as "connections" or "events". It does not suit commands
// that answer with a plain number: size() of a JSON number is 1 whatever its value, which is why
// "clients" and "pongs" are read with get<int>() instead.
int count(ChatServerPeer& peer, const char* what) {
    return static_cast<int>(peer.command(what).size());
}

// The pointer must hold an exception, so call this for a request that has failed. An exception of
// another type falls through the empty catch to the logic_error, so the test fails instead of
// comparing a made-up kind.
SocketIoError::Kind errorKind(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SocketIoError& e) {
        return e.kind();
    } catch (...) {
    }
    throw std::logic_error("not a socket error");
}

}  // namespace

// Each test builds its own server and client, but the clock is a member shared by all of them and
// is not set back in between. Tests must therefore advance it by relative steps and not count on
// an absolute time.
class TstSocketIoClient : public QObject {
    Q_OBJECT

    VirtualTime m_time;

    // The spy has to exist before the connect starts, or an early signal would be missed. Gives
    // false when ten real seconds pass without a connection, so a test that expects a refusal sets
    // up its own spies instead.
    bool connectTo(SocketIoClient& client) {
        QSignalSpy connected(&client, &SocketIoClient::connected);
        client.connectToServer();
        return connected.wait(10000);
    }

private slots:
    void nothingHappensBeforeConnect() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        // One turn of the event loop, so that a connection queued by the constructor would get its
        // chance to show up in the count.
        QTest::qWait(0);
        QCOMPARE(count(peer, "connections"), 0);
        // Without a link the request is not queued for later: it has already failed when the call
        // returns, with no event loop turn needed.
        auto request = probe(client->emitWithAck("operator/getAllUsers"));
        QVERIFY(request->done);
        QCOMPARE(errorKind(request->error), SocketIoError::Kind::NotConnected);
    }

    void requestsOnTheWireAndAnswers() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        // u2 stands before u1 here, so a container that sorts its keys would turn them round and
        // show up in the dump below.
        peer.fixture("getAllUsers", Json::parse(R"({"u2":{"name":"B"},"u1":{"name":"A"}})"));
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        QVERIFY(!client->sid().isEmpty());

        auto users = probe(client->emitWithAck("operator/getAllUsers"));
        auto update = probe(client->emitWithAck(
            "operator/updateChat", Json::parse(R"({"chatKey":"k","data":{"status":"ended"}})")));
        QTRY_VERIFY_WITH_TIMEOUT(users->done && update->done, 5000);
        QVERIFY(!users->error);
        // The answer keeps the server's key order.
        QCOMPARE(users->value->dump(), std::string(R"([{"u2":{"name":"B"},"u1":{"name":"A"}}])"));
        // An answer is the array of its arguments: one object gives a list of one, and an answer
        // without arguments gives an empty list, not null.
        QCOMPARE(update->value->dump(), std::string("[]"));

        const QStringList frames = peer.frames();
        // In "420[...]" the 4 is an Engine.IO message, the 2 a Socket.IO event and the 0 the
        // acknowledgement id. The second request has the same prefix with id 1, hence "421". The
        // "40" before them is the connect packet, which has to come first.
        QCOMPARE(frames,
                 (QStringList{
                     "40", R"(420["operator/getAllUsers"])",
                     R"(421["operator/updateChat",{"chatKey":"k","data":{"status":"ended"}}])"}));
        const Json connections = peer.command("connections");
        QCOMPARE(connections.size(), size_t(1));
        QCOMPARE(connections[0]["authorization"].get<std::string>(), peer.token().toStdString());
    }

    void acknowledgementsMatchedOutOfOrder() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        peer.fixture("getAllUsers", Json::parse(R"({"u":{}})"));
        peer.fixture("getAllChats", Json::parse(R"({"c":{}})"));
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));

        peer.command("hold", {{"event", "operator/getAllUsers"}});
        peer.command("hold", {{"event", "operator/getAllChats"}});
        auto users = probe(client->emitWithAck("operator/getAllUsers"));
        auto chats = probe(client->emitWithAck("operator/getAllChats"));
        // This one is not held back. It was sent last on the same link, so its answer shows that
        // the server has already passed the other two, and that they are open because they are
        // held and not because it is too early.
        auto keys = probe(client->emitWithAck("operator/getAllUserKeys"));
        QTRY_VERIFY_WITH_TIMEOUT(keys->done, 5000);
        QVERIFY(!users->done && !chats->done);
        QCOMPARE(client->pendingAcks(), 2);

        // Answered last-asked first: each answer still finds its own request.
        peer.command("release", {{"event", "operator/getAllChats"}});
        peer.command("release", {{"event", "operator/getAllUsers"}});
        QTRY_VERIFY_WITH_TIMEOUT(users->done && chats->done, 5000);
        QCOMPARE(users->value->dump(), std::string(R"([{"u":{}}])"));
        QCOMPARE(chats->value->dump(), std::string(R"([{"c":{}}])"));
        QCOMPARE(client->pendingAcks(), 0);
    }

    void serverEventsByName() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        Json received;
        int calls = 0;
        client->on("chat.updated", [&](const SocketIoArgs& args) {
            received = args.toJson();
            ++calls;
        });
        client->on("chat.deleted",
                   [](const SocketIoArgs&) { throw std::runtime_error("handler failure"); });
        QVERIFY(connectTo(*client));
        // The order matters: the event that is counted goes last, so its arrival proves that the
        // link and the dispatching survived both the throwing handler and the event without a
        // handler.
        peer.emitEvent("chat.deleted", Json::object());  // a failing handler stops nothing
        peer.emitEvent("chat.created", Json::object());  // nobody listens
        peer.emitEvent("chat.updated", Json::parse(R"({"key":"k","unreadCount":3})"));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
        QCOMPARE(received.dump(), std::string(R"([{"key":"k","unreadCount":3}])"));
        QVERIFY(client->isConnected());
    }

    void refusedConnectIsNotRetried() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, "wrong");
        QSignalSpy refused(client.get(), &SocketIoClient::connectError);
        QSignalSpy connected(client.get(), &SocketIoClient::connected);
        client->connectToServer();
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.first().first().toString(), QStringLiteral("unauthorized"));
        // Two virtual minutes would fire a pending retry timer, and the short real wait after it
        // gives such an attempt time to reach the server. Both are needed before an unchanged
        // count means anything. The count is 1 and not 0 because the refused attempt is recorded
        // too.
        m_time.advance(120000);
        QTest::qWait(50);
        QCOMPARE(count(peer, "connections"), 1);
        QCOMPARE(connected.count(), 0);
        QCOMPARE(refused.count(), 1);
    }

    void serverDisconnectIsNotRetried() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
        peer.command("disconnect");
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
        // The reason tells a deliberate goodbye by the server from a broken transport. After this
        // one the client stays down by itself, whereas after "drop" or a killed server it retries.
        QCOMPARE(disconnected.first().first().toString(), QStringLiteral("io server disconnect"));
        m_time.advance(120000);
        QTest::qWait(50);
        QCOMPARE(count(peer, "connections"), 1);
        QVERIFY(!client->isConnected());
    }

    // Both rows bring the client to the same state, inactive with no retry planned, by different
    // routes. The test function runs once for each row.
    void refusedOrEndedLinksReturnWhenTheOwnerAsks_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("server disconnect") << "disconnect";
        QTest::newRow("refusal") << "refuse";
    }
    void refusedOrEndedLinksReturnWhenTheOwnerAsks() {
        QFETCH(QString, how);
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        QSignalSpy refused(client.get(), &SocketIoClient::connectError);
        QSignalSpy reconnected(client.get(), &SocketIoClient::reconnected);
        if (how == "refuse") {
            // The server now refuses our token: a lost link returns to a refusal.
            peer.command("token", {{"token", "changed"}});
            peer.command("drop");
            // Fires the backoff timer, so that the automatic retry goes out and meets the changed
            // token.
            m_time.advance(5000);
            QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 5000);
            QCOMPARE(refused.first().first().toString(), QStringLiteral("unauthorized"));
            // The client goes on sending the token from its options, so the server must accept
            // that one again before the reconnect below can succeed.
            peer.command("token", {{"token", peer.token().toStdString()}});
        } else {
            peer.command("disconnect");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!client->isActive(), 5000);

        // Makes the client active at once, but the attempt itself waits for the clock to move. The
        // single client counted at the end shows that the second call did not open a second link.
        client->reconnectLater();
        QVERIFY(client->isActive());
        client->reconnectLater();  // nothing more while active
        m_time.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 10000);
        QVERIFY(client->isConnected());
        QCOMPARE(peer.command("clients").get<int>(), 1);
    }

    void aServerThatNeverAnswersTheUpgradeCountsAsAFailedAttempt() {
        QTcpServer silent;
        // No port is given, so the system picks a free one, which is read back for the URL. The
        // server accepts TCP connections but writes nothing, so neither a socket error nor a reply
        // ends the attempt, just the client's own time-out.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> accepted;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection()) accepted << socket;
        });
        SocketIoOptions options;
        options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        options.time = &m_time;
        options.connectTimeoutMs = 20000;
        SocketIoClient client(options);
        QSignalSpy failed(&client, &SocketIoClient::connectError);
        client.connectToServer();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 5000);
        // Checks the limit to the millisecond: nothing at 19999, failure at 20000. The failure is
        // reported inside advance(), so no waiting is needed before comparing.
        m_time.advance(19999);
        QCOMPARE(failed.count(), 0);
        m_time.advance(1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("connect timeout"));
        QVERIFY(client.isActive());
        // The next attempt follows the backoff, and it too is bounded.
        m_time.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 2, 5000);
        // The second attempt's 20000 ms start when its backoff ends, somewhere within the 5000 ms
        // just passed, so this step is certain to reach its deadline.
        m_time.advance(20000);
        QCOMPARE(failed.count(), 2);
        client.close();
    }

    void anOversizedMessageIsRefusedAndTheLinkReturns() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        SocketIoOptions options;
        options.url = peer.url();
        options.extraHeaders = {{"authorization", peer.token()}};
        options.time = &m_time;
        options.maxMessageBytes = 4096;
        SocketIoClient client(options);
        QVERIFY(connectTo(client));
        int calls = 0;
        client.on("big", [&](const SocketIoArgs&) { ++calls; });
        QSignalSpy disconnected(&client, &SocketIoClient::disconnected);
        QSignalSpy reconnected(&client, &SocketIoClient::reconnected);
        // The text alone is 10000 bytes against a limit of 4096. The client closes with 1009, the
        // WebSocket code for a message that is too big, and the handler is not called. This counts
        // as a lost transport, so the client reconnects by itself.
        peer.emitEvent("big", Json{{"text", std::string(10000, 'x')}});
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
        QCOMPARE(disconnected.first().first().toString(), QStringLiteral("transport close (1009)"));
        QCOMPARE(calls, 0);
        m_time.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 10000);
    }

    void lostLinkFailsPendingAndReconnectsWithNewSid() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        const QString firstSid = client->sid();
        QSignalSpy reconnected(client.get(), &SocketIoClient::reconnected);
        QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);

        peer.command("hold", {{"event", "operator/getAllUsers"}});
        auto pending = probe(client->emitWithAck("operator/getAllUsers"));
        // Waits until the server has seen the request. Otherwise the kill could come before it was
        // sent, and the test would not cover a request in flight.
        QTRY_COMPARE_WITH_TIMEOUT(count(peer, "events"), 1, 5000);
        peer.kill();
        QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() > 0, 5000);
        // Failed at once, not when some time-out runs out.
        QVERIFY(pending->done);
        QCOMPARE(errorKind(pending->error), SocketIoError::Kind::LinkLost);

        // The server is back; the next attempt comes after the backoff delay.
        QVERIFY(peer.restart());
        m_time.advance(5000);
        QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, 10000);
        QVERIFY(client->isConnected());
        QVERIFY(!client->sid().isEmpty());
        QVERIFY(client->sid() != firstSid);
        QCOMPARE(peer.command("connections")[0]["authorization"].get<std::string>(),
                 peer.token().toStdString());
    }

    void reconnectsThroughFailedAttempts() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        QSignalSpy failed(client.get(), &SocketIoClient::connectError);
        QSignalSpy reconnected(client.get(), &SocketIoClient::reconnected);
        peer.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!client->isConnected(), 5000);
        m_time.advance(5000);  // an attempt while the server is still down
        // The failure must be seen before the server returns, or the first attempt might still
        // succeed. Attempt 1 fails here and attempt 2 succeeds after the restart, which gives the
        // 2 reported by reconnected.
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() > 0, 5000);
        QVERIFY(peer.restart());
        m_time.advance(5000);
        QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, 10000);
        QCOMPARE(reconnected.first().first().toInt(), 2);
    }

    void dropThenReconnect() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        QSignalSpy reconnected(client.get(), &SocketIoClient::reconnected);
        peer.command("drop");
        QTRY_VERIFY_WITH_TIMEOUT(!client->isConnected(), 5000);
        m_time.advance(5000);
        QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, 10000);
        // One client, not two: the dropped link is gone on the server's side as well and has not
        // been left beside the new one.
        QCOMPARE(peer.command("clients").get<int>(), 1);
    }

    void answersPings() {
        ChatServerPeer::Options options;
        // The server pings in real time while the virtual clock stands still here, so the pongs
        // must come from the arriving pings and not from a timer of the client.
        options.pingIntervalMs = 50;
        options.pingTimeoutMs = 2000;
        ChatServerPeer peer(options);
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        // Unanswered pings would make the server drop us after one interval and time-out.
        QTRY_VERIFY_WITH_TIMEOUT(peer.command("pongs").get<int>() >= 3, 5000);
        QVERIFY(client->isConnected());
        QCOMPARE(peer.command("clients").get<int>(), 1);
    }

    void frozenServerIsDetectedByThePingWatchdog() {
        ChatServerPeer::Options options;
        options.pingIntervalMs = 1000;
        options.pingTimeoutMs = 500;
        ChatServerPeer peer(options);
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
        peer.freeze();
        // The watchdog allows the ping interval plus the time-out, 1000 + 500 = 1500 ms: still
        // connected at 1499, dropped at 1500. A frozen server leaves the socket open, so no
        // transport close would report the loss. A real ping that slipped in before the freeze
        // changes nothing, as the virtual clock had not moved.
        m_time.advance(1499);
        QCOMPARE(disconnected.count(), 0);
        m_time.advance(1);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(disconnected.first().first().toString(), QStringLiteral("ping timeout"));
        QVERIFY(!client->isConnected());
        peer.thaw();
    }

    // A server that keeps the link alive but never answers fails the request at the answer
    // deadline; the link stays up, a late answer finds nobody, and the next request works.
    void unansweredRequestFailsAtTheDeadline() {
        // The client's ping watchdog runs on the virtual clock too: the server's ping window
        // is made longer than the deadline, so that the link outlives it.
        ChatServerPeer::Options options;
        options.pingIntervalMs = 100000;
        ChatServerPeer peer(options);
        QVERIFY(peer.start());
        peer.fixture("getAllChats", Json::parse(R"({"c":{}})"));
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        peer.command("hold", {{"event", "operator/getAllUsers"}});
        auto unanswered = probe(client->emitWithAck("operator/getAllUsers"));
        QTRY_COMPARE_WITH_TIMEOUT(count(peer, "events"), 1, 5000);
        // makeClient leaves the deadline at its default, so reading it from fresh options keeps
        // the test right if that default changes.
        m_time.advance(SocketIoOptions{}.answerDeadlineMs - 1);
        QVERIFY(!unanswered->done);
        m_time.advance(1);
        QVERIFY(unanswered->done);
        QCOMPARE(errorKind(unanswered->error), SocketIoError::Kind::NoAnswer);
        QCOMPARE(client->pendingAcks(), 0);
        QVERIFY(client->isConnected());

        // Sends the answer to the request that has already failed. The next request has its own
        // acknowledgement id, so the late answer cannot be taken for its result.
        peer.command("release", {{"event", "operator/getAllUsers"}});
        auto next = probe(client->emitWithAck("operator/getAllChats"));
        QTRY_VERIFY_WITH_TIMEOUT(next->done, 5000);
        QVERIFY(!next->error);
        QCOMPARE(next->value->dump(), std::string(R"([{"c":{}}])"));
        QVERIFY(client->isConnected());
    }

    void closeFailsPendingAndStaysClosed() {
        ChatServerPeer peer;
        QVERIFY(peer.start());
        auto client = makeClient(peer, m_time, peer.token());
        QVERIFY(connectTo(*client));
        peer.command("hold", {{"event", "operator/getAllChats"}});
        auto pending = probe(client->emitWithAck("operator/getAllChats"));
        // Fails the open request before it returns, with Closed and not LinkLost, so a caller can
        // tell its own shutdown from a broken link.
        client->close();
        QVERIFY(pending->done);
        QCOMPARE(errorKind(pending->error), SocketIoError::Kind::Closed);
        // The server learns of the close over the socket, so this needs a wait. "clients" counts
        // the links open now and falls to 0, while "connections" keeps past ones and stays at 1
        // unless the client dials again.
        QTRY_COMPARE_WITH_TIMEOUT(peer.command("clients").get<int>(), 0, 5000);
        m_time.advance(120000);
        QTest::qWait(50);
        QCOMPARE(count(peer, "connections"), 1);
    }
};

// Supplies the application object and event loop that the sockets and waits depend on, without
// needing a display.
QTEST_GUILESS_MAIN(TstSocketIoClient)
#include "tst_socketio_client.moc"
