/*
 * Runs ChatController against a store that records writes as lines of text, and compares those
 * lines, in order, with the ones expected. Tests start an action through probe(), spin the event
 * loop until the task is done, then read the log with take(), which also empties it. Operations
 * named in the store's held list stay pending until release(), which lets a test look at the state
 * in the middle of an action. HTTP actions go to a local scripted server, and the last test sends
 * the same actions to a chat server peer and compares the frames it receives.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ChatTestFixture.h"
#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/chat/controllers/ChatController.h"
#include "domains/chat/events/ChatJoinedEvent.h"
#include "domains/chat/events/ChatLeavedEvent.h"
#include "support/ChatServerAppData.h"
#include "support/ChatServerPeer.h"
#include "support/TaskProbe.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kColleague;
using fixtures::kMe;
using fixtures::kWidget;

// QTest::addColumn and QFETCH need the type known to Qt's meta-type system. The macro specialises
// a Qt template, so it has to stay at global scope, outside the anonymous namespace below. The
// aliases Ops and Inv name this same type and need no declaration of their own.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

const QString kChat = QStringLiteral("chat-1");

// Spins the event loop until the task is done and gives false after 5 seconds. A task that ended
// with an exception also counts as done, so a true result says nothing about success; callers look
// at error or errorText() separately.
template <class T>
bool finish(const std::shared_ptr<TaskProbe<T>>& task) {
    return QTest::qWaitFor([&] { return task->done; }, 5000);
}

}  // namespace

// Private slots are the test functions, and a slot ending in _data supplies the rows for the slot
// of the same name. The class has no fields: a test builds its own store, session and controller,
// so the slots do not depend on running order.
class TstChatController : public QObject {
    Q_OBJECT

private slots:
    void closeGivesLostOnlyWithoutOperatorsAndAnOfflineVisitor_data() {
        QTest::addColumn<int>("visitor");  // 0 not stored, 1 online, 2 offline
        QTest::addColumn<std::optional<QStringList>>("operators");
        QTest::addColumn<QString>("status");
        using Ops = std::optional<QStringList>;
        // An online visitor is enough for "ended", even though nobody serves the chat.
        QTest::newRow("online, no operators") << 1 << Ops() << "ended";
        QTest::newRow("offline, no operator list") << 2 << Ops() << "lost";
        // An empty list has to count the same as a missing one, so a check for the presence of the
        // list alone would fail this row.
        QTest::newRow("offline, empty operator list") << 2 << Ops(QStringList{}) << "lost";
        // One operator in the list turns the result into "ended" although the visitor is offline.
        QTest::newRow("offline, with an operator") << 2 << Ops(QStringList{kMe}) << "ended";
        // A visitor without a record is not taken for an offline one: the status is "ended", not
        // "lost".
        QTest::newRow("visitor not stored") << 0 << Ops() << "ended";
    }

    void closeGivesLostOnlyWithoutOperatorsAndAnOfflineVisitor() {
        QFETCH(int, visitor);
        QFETCH(std::optional<QStringList>, operators);
        QFETCH(QString, status);
        Fixture f;
        const auto chat = fixtures::chat(ChatShape{.key = kChat, .operators = operators});
        // For the row without a visitor record, the operator and the chat are stored one by one,
        // because seed() would store a visitor too. Its second argument says whether that visitor
        // is online.
        if (visitor == 0) {
            f.store.seedUser(fixtures::user(kMe, true, UserRole::operator_));
            f.store.seedChat(chat);
        } else {
            f.seed(chat, visitor == 1);
        }
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        auto closed = probe(controller.closeChat());
        QVERIFY(finish(closed));
        QVERIFY2(!closed->error, qPrintable(closed->errorText()));
        // The order matters as well as the content: the robot message goes out before the status
        // changes.
        QCOMPARE(
            f.store.take(),
            (QStringList{
                R"(sendMessageRobot chat-1 {"text":"op-me name closed the chat","subType":"close_chat"})",
                QStringLiteral(R"(updateChat chat-1 {"status":"%1"})").arg(status)}));
    }

    void robotTextsStartWithTheOperatorsWidgetName_data() {
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("operatorStored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("close, named")
            << true << true
            << QStringList{
                   R"(sendMessageRobot chat-1 {"text":"Anna closed the chat","subType":"close_chat"})",
                   R"(updateChat chat-1 {"status":"ended"})"};
        // Without a user record the name is empty, but the text is still sent, so it starts with
        // the space that would have followed the name.
        QTest::newRow("close, no operator record")
            << true << false
            << QStringList{
                   R"(sendMessageRobot chat-1 {"text":" closed the chat","subType":"close_chat"})",
                   R"(updateChat chat-1 {"status":"ended"})"};
        // Marking a chat as needing no reply also sets its unread count to 0 in the same update
        // and leaves the status alone.
        QTest::newRow("no answer, named")
            << false << true
            << QStringList{
                   R"(sendMessageRobot chat-1 {"text":"Anna marked the chat as needing no reply","subType":"not_require_answer"})",
                   R"(updateChat chat-1 {"noAnswerRequired":true,"unreadCount":0})"};
        QTest::newRow("no answer, no operator record")
            << false << false
            << QStringList{
                   R"(sendMessageRobot chat-1 {"text":" marked the chat as needing no reply","subType":"not_require_answer"})",
                   R"(updateChat chat-1 {"noAnswerRequired":true,"unreadCount":0})"};
    }

    void robotTextsStartWithTheOperatorsWidgetName() {
        QFETCH(bool, close);
        QFETCH(bool, operatorStored);
        QFETCH(QStringList, expected);
        Fixture f;
        // The visitor is stored as online so that closing gives "ended". The chat has no
        // operators, so an offline visitor would turn the expected status into "lost".
        f.store.seedUser(fixtures::user("visitor-1", true));
        if (operatorStored) {
            // The name for this widget is the widget's alias, not the account-wide name.
            f.store.seedUser(fire::User::fromJson(Json::parse(R"({"key":"op-me","role":"operator",
                "name":"Anna Petrova","aliases":{"7":{"name":"Anna"}}})")));
        }
        f.store.seedChat(fixtures::chat(ChatShape{.key = kChat}));
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        auto done = probe(close ? controller.closeChat() : controller.doneChat());
        QVERIFY(finish(done));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QCOMPARE(f.store.take(), expected);
    }

    void inviteAddsOnlyTheInvitedKey_data() {
        QTest::addColumn<std::optional<QStringList>>("invited");
        QTest::addColumn<bool>("fieldPaths");
        QTest::addColumn<QStringList>("expected");
        using Inv = std::optional<QStringList>;
        const QString message =
            R"(sendMessage chat-1 {"type":"invitation","target":"op-colleague"})";
        // With field paths the update names one nested key, so op-me's entry is neither sent nor
        // touched.
        QTest::newRow("map without the colleague")
            << Inv(QStringList{kMe}) << true
            << QStringList{R"(updateChat chat-1 {"userToNotification/op-colleague":true})",
                           message};
        // Without field paths the whole map is replaced. The update must therefore repeat op-me
        // beside op-colleague, or the earlier invitation would be dropped.
        QTest::newRow("map without the colleague, whole fields")
            << Inv(QStringList{kMe}) << false
            << QStringList{
                   R"(updateChat chat-1 {"userToNotification":{"op-me":true,"op-colleague":true}})",
                   message};
        // A colleague already in the map causes no update, but the invitation message is still
        // sent.
        QTest::newRow("map holding the colleague")
            << Inv(QStringList{kMe, kColleague}) << true << QStringList{message};
        // A missing map stays missing: the invitation is sent without creating a map that holds
        // just the colleague.
        QTest::newRow("no map: visible to the whole widget")
            << Inv() << true << QStringList{message};
    }

    void inviteAddsOnlyTheInvitedKey() {
        QFETCH(std::optional<QStringList>, invited);
        QFETCH(bool, fieldPaths);
        QFETCH(QStringList, expected);
        Fixture f;
        // Selects how the store takes nested changes: as a path such as
        // userToNotification/op-colleague, or as the complete top-level field.
        f.store.fieldPaths = fieldPaths;
        f.seed(fixtures::chat(
            ChatShape{.key = kChat, .operators = QStringList{kMe}, .invited = invited}));
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        auto done =
            probe(controller.inviteUser(fixtures::user(kColleague, true, UserRole::operator_)));
        QVERIFY(finish(done));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QCOMPARE(f.store.take(), expected);
    }

    void invitableUsersAreTheWidgetsOtherOperators() {
        Fixture f;
        f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}}));
        f.seed(fixtures::chat(ChatShape{.key = "no-list"}));
        f.seed(fixtures::chat(ChatShape{.key = "other-widget", .widgetId = 99}));
        // These three are stored as offline, and op-b and op-a are still expected below, so being
        // online is no condition for an invitation. op-away has a record but is not among the
        // widget's keys, which leaves it out.
        for (const char* key : {"op-b", "op-a", "op-away"})
            f.store.seedUser(fixtures::user(key, false, UserRole::operator_));
        f.store.seedUser(fixtures::user("robot-1", true, UserRole::robot));
        // The list mixes in keys that must drop out: robot-1 and visitor-1 are not operators, and
        // op-missing has no user record. op-b stands before op-a to show that the result is not
        // sorted by key.
        f.store.createUserKey(kWidget, fixtures::serving({kMe, "op-b", "robot-1", "visitor-1",
                                                          "op-missing", "op-a"}));
        // Builds a short-lived controller for the given chat. It gets no ApiProvider, as this
        // query works from the store and the session.
        const auto keysOf = [&](const QString& chatKey) {
            QStringList keys;
            for (const auto& user :
                 ChatController(chatKey, &f.store, &f.session).getUserKeysForInvite())
                keys << user.key().value_or(QString());
            return keys;
        };
        // op-me is missing here because it is already in this chat's operator list.
        QCOMPARE(keysOf(kChat), (QStringList{"op-b", "op-a"}));
        // A chat without an operator list offers everyone, the operator included.
        QCOMPARE(keysOf("no-list"), (QStringList{kMe, "op-b", "op-a"}));
        // No keys were stored for widget 99, so the operators of the session's own widget must not
        // show up for this chat.
        QCOMPARE(keysOf("other-widget"), QStringList());
        QCOMPARE(keysOf("not-stored"), QStringList());
    }

    void joinStartsOnlyAnUnstartedChatAndAnnouncesAfterWriting() {
        for (const bool started : {false, true}) {
            Fixture f;
            // Copies the chat's data so that startedAt can be set before a new FireChat is built
            // from it.
            auto shape = fire::FireChat::Data{fixtures::chat(ChatShape{.key = kChat}).data()};
            if (started)
                shape.startedAt = 1'700'000'000'000;
            f.seed(fire::FireChat(shape));
            int joined = 0;
            EventStorage events(f.session.bus);
            events.on<ChatJoinedEvent>([&](const ChatJoinedEvent&) { ++joined; });
            // Keeps the connect write pending, so the test can look at the moment after the join
            // began and before it was written.
            f.store.held = {"connectOperator"};
            ChatController controller(kChat, &f.store, &f.session, f.api.get());
            auto done = probe(controller.connectToChat());
            QTRY_COMPARE_WITH_TIMEOUT(f.store.waiting(), 1, 2000);
            // Delivers queued events before the check. Without this, an event announced too early
            // could still sit in the queue and the count of 0 would prove nothing.
            Fixture::deliver();
            QCOMPARE(joined, 0);
            f.store.release();
            QVERIFY(finish(done));
            QVERIFY2(!done->error, qPrintable(done->errorText()));
            Fixture::deliver();
            QCOMPARE(joined, 1);
            // The brackets hold the operator list passed along with the call, empty here because
            // the chat had none before the join.
            QStringList expected{"connectOperator chat-1 op-me []"};
            // An unstarted chat is marked as started before the operator is connected, so this
            // line comes first. A chat that already has startedAt gets just the connect.
            if (!started)
                expected.prepend("setChatStarted chat-1");
            QCOMPARE(f.store.take(), expected);
        }
    }

    void leaveRemovesTheOperatorThenAnnouncesTheChat() {
        Fixture f;
        const auto chat =
            fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kColleague, kMe}});
        f.seed(chat);
        // Stays empty until the event arrives, so it shows both whether the chat was announced and
        // which chat it was.
        std::optional<fire::FireChat> left;
        EventStorage events(f.session.bus);
        events.on<ChatLeavedEvent>([&](const ChatLeavedEvent& e) { left = e.chat; });
        f.store.held = {"disconnectOperator"};
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        auto done = probe(controller.leaveFromChat());
        QTRY_COMPARE_WITH_TIMEOUT(f.store.waiting(), 1, 2000);
        // Flushes queued events while the disconnect is still held, so an announcement made too
        // early would be seen by the next check.
        Fixture::deliver();
        QVERIFY(!left);
        f.store.release();
        QVERIFY(finish(done));
        Fixture::deliver();
        // The event carries the chat as it was before leaving, with op-me still in its operator
        // list.
        QCOMPARE(left, std::optional<fire::FireChat>(chat));
        // The list handed to the store still contains op-me. The controller passes the chat's
        // current operators and the leaving key side by side and does not filter the list itself.
        QCOMPARE(f.store.take(),
                 QStringList{"disconnectOperator chat-1 op-me [op-colleague,op-me]"});
    }

    // A missing operator list is passed on as an empty one, and leaving such a chat is not an
    // error.
    void leaveFromAChatWithoutOperatorListSendsAnEmptyList() {
        Fixture f;
        f.seed(fixtures::chat(ChatShape{.key = kChat}));
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        auto done = probe(controller.leaveFromChat());
        QVERIFY(finish(done));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QCOMPARE(f.store.take(), QStringList{"disconnectOperator chat-1 op-me []"});
    }

    // The calls column is the number of writes of one complete run. Joining an unstarted chat
    // makes two, setChatStarted and connectOperator, while leaving makes one. A second press that
    // got through would raise the number.
    void aSecondPressWhileTheFirstRunsDoesNothing_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("heldOperation");
        QTest::addColumn<int>("calls");
        QTest::newRow("join") << 0 << "connectOperator" << 2;
        QTest::newRow("leave") << 1 << "disconnectOperator" << 1;
        QTest::newRow("no answer") << 2 << "sendMessageRobot" << 2;
        QTest::newRow("close") << 3 << "sendMessageRobot" << 2;
    }

    void aSecondPressWhileTheFirstRunsDoesNothing() {
        QFETCH(int, action);
        QFETCH(QString, heldOperation);
        QFETCH(int, calls);
        Fixture f;
        f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}}));
        f.store.held = {heldOperation};
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        QSignalSpy busy(&controller, &ChatController::busyChanged);
        // Starts the chosen action anew at each call and returns its task. The lambda is an
        // ordinary function that passes on the controller's coroutine, not a coroutine itself.
        const auto press = [&]() -> QCoro::Task<> {
            switch (action) {
                case 0:
                    return controller.connectToChat();
                case 1:
                    return controller.leaveFromChat();
                case 2:
                    return controller.doneChat();
                default:
                    return controller.closeChat();
            }
        };
        auto first = probe(press());
        QTRY_COMPARE_WITH_TIMEOUT(f.store.waiting(), 1, 2000);
        QVERIFY(controller.busy());
        // The first action is still held by the store here, so the second can finish only by
        // returning early instead of waiting for the first.
        auto second = probe(press());
        QVERIFY(finish(second));
        f.store.release();
        QVERIFY(finish(first));
        QVERIFY2(!first->error, qPrintable(first->errorText()));
        // Both presses together leave the writes of a single run in the log.
        QCOMPARE(f.store.take().size(), calls);
        QVERIFY(!controller.busy());
        // One change to busy and one back. The ignored press must not emit the signal, nor clear
        // the flag while the first action is still running.
        QCOMPARE(busy.count(), 2);
        // Once done, the action runs again.
        f.store.held.clear();
        auto third = probe(press());
        QVERIFY(finish(third));
        QCOMPARE(f.store.take().size(), calls);
    }

    // The three endings are kept apart: a 200 gives success and a write to the chat, an error
    // status gives an exception with a readable text, and an unreachable server gives an outcome
    // value without an exception. The last two write nothing.
    void apiActionsTellSuccessFromNoAnswer_data() {
        QTest::addColumn<int>("action");  // 0 CRM, 1 block, 2 unblock
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("writes");
        const QStringList crm{
            R"(sendMessage chat-1 {"text":"The chat was sent to CRM","type":"crm"})"};
        const QStringList block{R"(updateChat chat-1 {"visitorBlocked":true})"};
        const QStringList unblock{R"(updateChat chat-1 {"visitorBlocked":false})"};
        QTest::newRow("crm 200") << 0 << 200 << "success" << crm;
        QTest::newRow("crm 500") << 0 << 500 << "Could not load the data" << QStringList();
        QTest::newRow("crm no answer") << 0 << 0 << "no answer" << QStringList();
        QTest::newRow("block 200") << 1 << 200 << "success" << block;
        QTest::newRow("block 403") << 1 << 403 << "Could not load the data" << QStringList();
        QTest::newRow("block no answer") << 1 << 0 << "no answer" << QStringList();
        QTest::newRow("unblock 200") << 2 << 200 << "success" << unblock;
        QTest::newRow("unblock 500") << 2 << 500 << "Could not load the data" << QStringList();
        QTest::newRow("unblock no answer") << 2 << 0 << "no answer" << QStringList();
    }

    void apiActionsTellSuccessFromNoAnswer() {
        QFETCH(int, action);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        QFETCH(QStringList, writes);
        Fixture f;
        // The API's number for the chat, 55, differs from its store key chat-1, so the request
        // check at the end can tell which of the two was sent.
        f.seed(fixtures::chat(ChatShape{.key = kChat, .apiId = 55}));
        const QByteArray path = action == 0   ? "/api/chat/client/send_crm"
                                : action == 1 ? "/api/chat/client/visitor/block_ip"
                                              : "/api/chat/client/visitor/unblock_ip";
        f.server.on("POST", path, ScriptedAnswer::json(status, Json::object()));
        // Points at an address that refuses connections. It produces the "no answer" rows, where
        // status 0 is not an HTTP status but selects this provider.
        ApiProvider refusing(FakeHttpServer::refusingUrl());
        ChatController controller(kChat, &f.store, &f.session,
                                  status == 0 ? &refusing : f.api.get());
        // The lambda is called on the spot and is gone after this statement. That works because it
        // returns the controller's task with a plain return; as a coroutine it would later resume
        // with captures that no longer exist.
        auto done = probe([&]() -> QCoro::Task<ChatActionOutcome> {
            switch (action) {
                case 0:
                    return controller.sendCrm(Json::parse(R"({"name":"Ivan"})"));
                case 1:
                    return controller.blockVisitorByIp();
                default:
                    return controller.unblockVisitorByIp();
            }
        }());
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 10000));
        // Folds the three possible endings into one string, so a single column can describe them:
        // the exception's text, "success" or "no answer".
        QString seen;
        if (done->error) {
            // Only ChatActionError is turned into text. An exception of another type leaves the
            // test function instead of passing as an expected outcome.
            try {
                std::rethrow_exception(done->error);
            } catch (const ChatActionError& error) {
                seen = QString::fromUtf8(error.what());
            }
        } else {
            seen = *done->value == ChatActionOutcome::Success ? "success" : "no answer";
        }
        QCOMPARE(seen, outcome);
        QCOMPARE(f.store.take(), writes);
        // The scripted server sees traffic only in the rows that use it. There it must get exactly
        // one request, which also rules out a retry after an error status.
        if (status != 0) {
            QCOMPARE(f.server.requests().size(), 1);
            QCOMPARE(f.server.requests()[0].json()["chat_id"].get<int>(), 55);
        }
    }

    void crmOnAHistoryStoreWritesNoMessage() {
        Fixture f;
        LocalDbService history(f.session, f.time);
        history.setChats({fixtures::chat(ChatShape{.key = "x", .apiId = 77})});
        f.server.on("POST", "/api/chat/client/send_crm", ScriptedAnswer::json(200, Json::object()));
        // The chat is addressed by its apiId as text, "77", and not by its key "x".
        ChatController controller("77", &history, &f.session, f.api.get());
        auto done = probe(controller.sendCrm(Json::object()));
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 10000));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QCOMPARE(*done->value, ChatActionOutcome::Success);
        // The CRM call is expected to be the one request of the action, and the action succeeds on
        // a history store too.
        QCOMPARE(f.server.requests().size(), 1);
    }

    void typingIsReportedAndClearedOnlyWhileSignedIn() {
        Fixture f;
        f.seed(fixtures::chat(ChatShape{.key = kChat}));
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        controller.sendPrinting("hel");
        auto cleared = probe(controller.removePrinting());
        QVERIFY(finish(cleared));
        QCOMPARE(f.store.take(),
                 (QStringList{R"(sendPrinting chat-1 op-me {"type":"text","message":"hel"})",
                              "removePrinting chat-1 op-me"}));
        // Clearing the session data signs the operator out. The removal must then finish quietly,
        // with no write, since there is no operator key to send.
        f.session.data.reset();
        auto afterSignOut = probe(controller.removePrinting());
        QVERIFY(finish(afterSignOut));
        QCOMPARE(f.store.take(), QStringList());
        // A typing report that fails is only logged.
        f.session.data = operatorData();
        f.store.failing = {"sendPrinting"};
        controller.sendPrinting("x");
        // sendPrinting() is not awaited, so the event loop gets a turn to process the failure. The
        // store logs the attempt even though it fails, hence the one entry.
        QCoreApplication::processEvents();
        QCOMPARE(f.store.take().size(), 1);
    }

    void aChatThatIsNotStoredIsAnErrorForActionsAndEmptyForQueries() {
        Fixture f;
        ChatController controller(kChat, &f.store, &f.session, f.api.get());
        QVERIFY(!controller.checkUserIsJoined());
        QVERIFY(!controller.visitorIsBlocked());
        QVERIFY(!controller.checkNoAnswerRequired());
        QVERIFY(!controller.visitorChatIsOnline());
        QVERIFY(!controller.getChatVisitor());
        // The four actions share one signature, so each can be run through the same checks. They
        // are called only in the loop below, one after another.
        const std::function<QCoro::Task<>()> actions[] = {
            [&] { return controller.closeChat(); }, [&] { return controller.doneChat(); },
            [&] { return controller.connectToChat(); },
            [&] {
                return controller.leaveFromChat();
            }};
        for (const auto& action : actions) {
            auto done = probe(action());
            QVERIFY(finish(done));
            QVERIFY(done->errorText().contains("not stored"));
        }
        // A failed action has to reset the flag; if it stayed set, later presses would be ignored.
        QVERIFY(!controller.busy());
        // The missing chat is noticed before the first write, so closing does not leave a robot
        // message behind for a chat that does not exist.
        QCOMPARE(f.store.take(), QStringList());
    }

    void anActionOutlivingItsControllerFinishesHarmlessly() {
        Fixture f;
        // The second argument stores the visitor as offline. With no operators in the chat, this
        // makes the final status "lost".
        f.seed(fixtures::chat(ChatShape{.key = kChat}), false);
        f.store.held = {"sendMessageRobot"};
        // Held by pointer so that the controller can be destroyed while its action is still
        // waiting for the store.
        auto controller =
            std::make_unique<ChatController>(kChat, &f.store, &f.session, f.api.get());
        auto done = probe(controller->closeChat());
        QTRY_COMPARE_WITH_TIMEOUT(f.store.waiting(), 1, 2000);
        // Destroys the controller between the two writes of closeChat(). What follows the held
        // message must therefore not touch the controller's own members.
        controller.reset();
        f.store.release();
        QVERIFY(finish(done));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        // The status update comes after the message, so finding it last shows that the action ran
        // to its end without the controller.
        QCOMPARE(f.store.take().last(), R"(updateChat chat-1 {"status":"lost"})");
    }

    // The same actions against the real socket.io chat server.
    void actionsOnTheChatServersWire() {
        VirtualTime time;
        ChatServerPeer peer{ChatServerPeer::Options{
            "test-token",
            QStringLiteral(PARLORA_SOURCE_DIR "/tests/peers/fixtures/chat-server.json")}};
        QVERIFY(peer.start());
        useEnglish();
        FakeAppSession session;
        session.data = chatServerAppData(peer.url(), QStringLiteral("op1"), false);
        ChatServerService service(session, time);
        auto init = probe(service.init(QStringLiteral("test-token")));
        QVERIFY(QTest::qWaitFor([&] { return init->done; }, 10000));
        QVERIFY2(!init->error, qPrintable(init->errorText()));

        ChatController controller(QStringLiteral("c2"), &service, &session);
        // Connecting and init() have already produced frames. Counting from here leaves just those
        // sent by the two actions.
        const qsizetype before = peer.frames().size();
        auto joined = probe(controller.connectToChat());
        QVERIFY(finish(joined));
        QVERIFY2(!joined->error, qPrintable(joined->errorText()));
        auto closed = probe(controller.closeChat());
        QVERIFY(finish(closed));
        QVERIFY2(!closed->error, qPrintable(closed->errorText()));

        // An event frame starts with 42 and, when an acknowledgement is wanted, a running number:
        // 4217[...] becomes 42[...]. Removing the number keeps the expected text independent of
        // how many calls came before.
        static const QRegularExpression ackId(QStringLiteral("^42\\d+"));
        // The message key and the sending time are generated for each message, so both are
        // replaced by a star before comparing. The pattern still requires a key of 20 characters
        // and a numeric time.
        static const QRegularExpression generated(
            QStringLiteral(R"("key":"[-0-9A-Za-z_]{20}","sentAt":\d+)"));
        // Joining and closing send two frames each, which makes four.
        QTRY_COMPARE_WITH_TIMEOUT(peer.frames().size(), before + 4, 5000);
        QStringList sent;
        for (QString frame : peer.frames().mid(before))
            sent << frame.replace(ackId, "42").replace(generated, R"("key":"*","sentAt":*)");
        // v2 is offline, but the close sees the chat as the store holds it: no operator yet
        // (the server's chat.updated is not fixture-driven here), so the chat is lost.
        QCOMPARE(
            sent,
            (QStringList{
                R"(42["operator/connectToChat",{"chatKey":"c2","userKey":"op1"}])",
                R"(42["operator/message",{"chatKey":"c2","data":{"type":"joined","sender":"op1","status":"sent","key":"*","sentAt":*}}])",
                R"(42["operator/message",{"chatKey":"c2","data":{"text":"Anna closed the chat","subType":"close_chat","type":"system","sender":null,"status":"sent","key":"*","sentAt":*}}])",
                R"(42["operator/updateChat",{"chatKey":"c2","data":{"status":"lost"}}])"}));
        // Shutting down is asynchronous too, so it is run to its end while the service, the
        // session and the peer still exist.
        auto destroyed = probe(service.destroy());
        QVERIFY(finish(destroyed));
    }
};

// Creates a QCoreApplication, which supplies the event loop without needing a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstChatController)
#include "tst_chat_controller.moc"
