#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/controllers/LifeCycleController.h"
#include "core/http/ApiProvider.h"
#include "core/infrastructure/firebase/service/FireDbService.h"
#include "core/language/Localization.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/controllers/ChatBaseInfoController.h"
#include "domains/chat/controllers/ChatBaseShowController.h"
#include "domains/chat/controllers/ChatController.h"
#include "support/DatabaseAccount.h"
#include "support/FakeAppSession.h"
#include "support/FakeHttpServer.h"
#include "support/FakeRealtimeDatabase.h"
#include "support/FeedbackLog.h"
#include "support/JsonCompare.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

// The chat controllers on the database backend, through the in-process fake database, where
// they meet it differently from the chat server: the newest message repeated by the first
// value of the message stream, an older message's edit, invitations and joins written as
// field paths next to other writers, and message callbacks that outlive their conversation.
namespace {

const QString kRoot = databaseAccountRoot();
const QString kMessages = kRoot + QStringLiteral("/chat-messages/c1");

Json message(const QString& sender, qint64 sentAt, const QString& text) {
    return Json{{"type", "text"},
                {"sender", sender.toStdString()},
                {"sentAt", sentAt},
                {"status", "sent"},
                {"text", text.toStdString()}};
}

class TestConversation final : public ChatBaseShowController {
public:
    explicit TestConversation(const ChatShowDependencies& dependencies)
        : ChatBaseShowController(QStringLiteral("c1"), dependencies) {}
    QString openedChatKey() const override { return QStringLiteral("c1"); }
    void backToList() override {}
    void onLeaved() override {}
};

class TestInfo final : public ChatBaseInfoController {
public:
    TestInfo(const QString& chatKey, const ChatInfoDependencies& dependencies)
        : ChatBaseInfoController(chatKey, dependencies) {}
};

// Operator op1 signed in to the database backend over the fake, the application active.
struct Backend {
    VirtualTime time;
    FakeRealtimeDatabase db;
    FakeAppSession session;
    LifeCycleController lifeCycle;
    FeedbackLog feedback;
    std::unique_ptr<FireDbService> service;

    explicit Backend(Json tree = chatServerFixtureAsAccountTree()) {
        Localization::install(QLocale(QStringLiteral("en_US")));
        Localization::instance()->setLocale(QStringLiteral("en_US"));
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        db.setTimeSource(&time);
        db.acceptCustomToken(QStringLiteral("custom-token"));
        db.setValue(kRoot, std::move(tree));
        session.data = databaseAppData(QStringLiteral("op1"), false);
    }

    bool init() {
        if (!db.listen())
            return false;
        DatabaseClientOptions options;
        options.databaseUrl = db.url();
        options.apiKey = QStringLiteral("web-key");
        options.authEndpoints = CloudAuthEndpoints::forEmulatorHost(db.authHost());
        service = std::make_unique<FireDbService>(session, time, options);
        auto running = runTask(service->init(QStringLiteral("custom-token")), 10000);
        if (running->error)
            qWarning().noquote() << running->errorText();
        return running->done && !running->error;
    }

    std::unique_ptr<TestConversation> conversation() {
        return std::make_unique<TestConversation>(
            ChatShowDependencies{service.get(), &session, &lifeCycle, &feedback, nullptr, &time});
    }

    static bool start(TestConversation& conversation) {
        auto started = runTask(conversation.start());
        return started->done && !started->error && !conversation.loading();
    }

    // Writes done from `from` on, relative to the account's subtree, as "METHOD path body".
    QStringList writes(qsizetype from) const {
        QStringList out;
        const auto& all = db.requests();
        for (qsizetype i = from; i < all.size(); ++i) {
            const auto& request = all[i];
            if (request.method == "GET" || request.path.contains("googleapis.com"))
                continue;
            out << QString::fromLatin1(request.method) + u' ' +
                       QUrl::fromPercentEncoding(request.path)
                           .remove(u'/' + kRoot)
                           .remove(QStringLiteral(".json")) +
                       u' ' + QString::fromUtf8(request.body);
        }
        return out;
    }

    // Heard on the same stream as the conversation: once this has heard a write, the
    // conversation's listeners (if any are left) have had it too. (Read marks are heard as
    // changes too.)
    QStringList heard;
    bool hasHeard(const QStringList& events) const {
        return std::all_of(events.begin(), events.end(),
                           [this](const QString& event) { return heard.contains(event); });
    }
    ListenerRegistration witness;
    void listenBeside() {
        ChildListener listener;
        listener.mode = ChildListener::Mode::LastChild;
        listener.added = [this](const QString& key, const Json&) {
            heard << "added " + key;
        };
        listener.changed = [this](const QString& key, const Json&) {
            heard << "changed " + key;
        };
        listener.removed = [this](const QString& key, const Json&) {
            heard << "removed " + key;
        };
        witness = service->client()->listen(kMessages, std::move(listener));
    }
};

QStringList rows(const MessageListModel* model, int role = MessageListModel::KeyRole) {
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->data(model->index(row), role).toString();
    return out;
}

}  // namespace

class TstChatControllersDatabase : public QObject {
    Q_OBJECT

private slots:
    // The message stream's first value repeats the newest stored message: it stays one row.
    // Edits of older messages, new and removed messages then arrive as row changes, and the
    // visitor's new message is marked read on the wire.
    void aConversationFollowsTheMessageStream() {
        Backend b;
        QVERIFY(b.init());
        auto conversation = b.conversation();
        QAbstractItemModelTester tester(conversation->messages(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const qsizetype before = b.db.requests().size();
        QVERIFY(Backend::start(*conversation));
        b.listenBeside();
        QTRY_VERIFY_WITH_TIMEOUT(b.hasHeard({"added m3"}), 5000);
        QCoreApplication::processEvents();
        QCOMPARE(rows(conversation->messages()), (QStringList{"m1", "m2", "m3"}));  // "bad" skipped
        // Read marks at the start. (The repeated newest message may be marked read once more:
        // the write is the same.)
        QTRY_VERIFY_WITH_TIMEOUT(b.writes(before).size() >= 2, 5000);
        QCOMPARE(b.writes(before).mid(0, 2),
                 (QStringList{R"(PATCH /chat-messages/c1 {"m2/status":"read","m3/status":"read"})",
                              R"(PATCH /chats/c1 {"lastMessage/status":"read","unreadCount":0})"}));

        QSignalSpy reset(conversation->messages(), &QAbstractItemModel::modelReset);
        const qsizetype live = b.db.requests().size();
        b.db.setValue(kMessages + "/m1/text", "Hello, edited");
        b.db.setValue(kMessages + "/m4", message("v1", 1700000002000, "still there?"));
        b.db.setValue(kMessages + "/m2", nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(b.hasHeard({"changed m1", "added m4", "removed m2"}), 5000);
        QCoreApplication::processEvents();
        QCOMPARE(rows(conversation->messages()), (QStringList{"m1", "m3", "m4"}));
        QCOMPARE(rows(conversation->messages(), MessageListModel::TextRole).first(),
                 "Hello, edited");
        QCOMPARE(reset.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            b.writes(live).contains(R"(PATCH /chat-messages/c1 {"m4/status":"read"})"), 5000);

        conversation->close();
        QCOMPARE(b.service->messageListenerCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            b.writes(live).contains(
                R"(PATCH /chats/c1 {"userText/op1":null,"userActivity/op1":null})"),
            5000);
    }

    // Join starts only an unstarted chat, and adds the operator to the list as the database
    // holds it, once.
    void joinWritesTheStartAndTheOperatorOnce_data() {
        QTest::addColumn<QString>("chat");
        QTest::addColumn<bool>("startedBefore");
        QTest::addColumn<QString>("operators");
        QTest::newRow("waiting chat") << "c2" << false << R"(["op1"])";
        QTest::newRow("started chat") << "c2" << true << R"(["op1"])";
        QTest::newRow("already joined") << "c1" << true << R"(["op1"])";
    }
    void joinWritesTheStartAndTheOperatorOnce() {
        QFETCH(QString, chat);
        QFETCH(bool, startedBefore);
        QFETCH(QString, operators);
        Json tree = chatServerFixtureAsAccountTree();
        if (startedBefore)
            tree["chats"][chat.toStdString()]["startedAt"] = 5;
        Backend b(std::move(tree));
        QVERIFY(b.init());
        ChatController controller(chat, b.service.get(), &b.session);
        auto joined = runTask(controller.connectToChat());
        QVERIFY2(joined->done && !joined->error, qPrintable(joined->errorText()));
        const Json stored = b.db.value(kRoot + "/chats/" + chat);
        QCOMPARE_JSON(stored["operators"], Json::parse(operators.toStdString()));
        if (startedBefore)
            QCOMPARE_JSON(stored["startedAt"], 5);
        else
            QVERIFY(stored["startedAt"].is_number() && stored["startedAt"].get<qint64>() > 5);
    }

    // The invitation adds its own key as a field path: an invitation that a colleague wrote
    // meanwhile (not yet in the store) stays.
    void anInvitationKeepsAColleaguesInvitation() {
        Json tree = chatServerFixtureAsAccountTree();
        tree["chats"]["c1"]["userToNotification"] = Json{{"op1", true}};
        Backend b(std::move(tree));
        QVERIFY(b.init());
        ChatController controller(QStringLiteral("c1"), b.service.get(), &b.session);
        const auto op2 = b.service->getUser(QStringLiteral("op2"));
        QVERIFY(op2);
        b.db.setValue(kRoot + "/chats/c1/userToNotification/op3", true);
        auto invited = runTask(controller.inviteUser(*op2));
        QVERIFY2(invited->done && !invited->error, qPrintable(invited->errorText()));
        QCOMPARE_JSON(b.db.value(kRoot + "/chats/c1/userToNotification"),
                      Json::parse(R"({"op1":true,"op3":true,"op2":true})"));
        const Json messages = b.db.value(kMessages);
        const auto invitation = std::find_if(messages.begin(), messages.end(), [](const Json& m) {
            return m.value("type", "") == "invitation";
        });
        QVERIFY(invitation != messages.end());
        QCOMPARE_JSON((*invitation)["target"], "op2");
    }

    // Close: lost only for an offline visitor and no operator, as the database holds them.
    void closeWritesTheRobotMessageAndTheStatus_data() {
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("status");
        QTest::newRow("offline visitor, no operator") << "c2"
                                                      << "lost";
        QTest::newRow("online visitor") << "c1"
                                        << "ended";
    }
    void closeWritesTheRobotMessageAndTheStatus() {
        QFETCH(QString, chat);
        QFETCH(QString, status);
        Backend b;
        QVERIFY(b.init());
        ChatController controller(chat, b.service.get(), &b.session);
        auto closed = runTask(controller.closeChat());
        QVERIFY2(closed->done && !closed->error, qPrintable(closed->errorText()));
        QCOMPARE_JSON(b.db.value(kRoot + "/chats/" + chat + "/status"), status.toStdString());
        bool robotWrote = false;
        for (const auto& m : b.db.value(kRoot + "/chat-messages/" + chat))
            robotWrote |= m.value("subType", "") == "close_chat" &&
                          m.value("text", "") == "Anna closed the chat";
        QVERIFY(robotWrote);
    }

    // The info panel keeps its chat and visitor current from the database's streams.
    void theInfoPanelFollowsTheStreams() {
        Backend b;
        QVERIFY(b.init());
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on(
            "GET", "/api/chat/client/info/101",
            ScriptedAnswer::json(200, Json::parse(R"({"chat_info":{"id":101},"visit":{"id":9}})")));
        ApiProvider api(server.baseUrl());
        TestInfo info(QStringLiteral("c1"),
                      ChatInfoDependencies{b.service.get(), &b.session, &b.feedback, &api, {}});
        info.start();
        QVERIFY(info.visitorUser() && info.visitorUser()->online());
        QTRY_VERIFY_WITH_TIMEOUT(!info.loading(), 5000);
        b.db.setValue(kRoot + "/users/v1/online", false);
        b.db.setValue(kRoot + "/chats/c1/unreadCount", 7);
        QTRY_VERIFY_WITH_TIMEOUT(!info.visitorUser()->online(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(info.chat()->unreadCount(), 7ll, 5000);
    }

    // Messages written after the conversation went away reach nothing of it (run under
    // AddressSanitizer too: a callback into freed memory shows there).
    void messagesAfterTheConversationIsGoneAreHarmless_data() {
        QTest::addColumn<bool>("closedFirst");
        QTest::addColumn<bool>("duringTheLoad");
        QTest::newRow("closed, then destroyed") << true << false;
        QTest::newRow("destroyed while listening") << false << false;
        QTest::newRow("destroyed while its messages load") << false << true;
    }
    void messagesAfterTheConversationIsGoneAreHarmless() {
        QFETCH(bool, closedFirst);
        QFETCH(bool, duringTheLoad);
        Backend b;
        QVERIFY(b.init());
        b.listenBeside();
        QTRY_VERIFY_WITH_TIMEOUT(b.hasHeard({"added m3"}), 5000);
        auto conversation = b.conversation();
        if (duringTheLoad) {
            auto started = probe(conversation->start());
            QVERIFY(!started->done);  // the messages' read is on its way
            conversation.reset();
            QTRY_VERIFY_WITH_TIMEOUT(started->done, 5000);
            QVERIFY(!started->error);
        } else {
            QVERIFY(Backend::start(*conversation));
            QCOMPARE(b.service->messageListenerCount(), 3);
            if (closedFirst) {
                conversation->close();
                b.db.setValue(kMessages + "/m4", message("v1", 1700000002000, "anyone?"));
                QTRY_VERIFY_WITH_TIMEOUT(b.hasHeard({"added m4"}), 5000);
                QCoreApplication::processEvents();
                QCOMPARE(rows(conversation->messages()), (QStringList{"m1", "m2", "m3"}));
            }
            conversation.reset();
        }
        QCOMPARE(b.service->messageListenerCount(), 0);
        b.db.setValue(kMessages + "/m5", message("v1", 1700000003000, "hello?"));
        b.db.setValue(kMessages + "/m1/status", "delivered");
        b.db.setValue(kMessages + "/m2", nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(b.hasHeard({"added m5", "changed m1", "removed m2"}), 5000);
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TstChatControllersDatabase)
#include "tst_chat_controllers_database.moc"
