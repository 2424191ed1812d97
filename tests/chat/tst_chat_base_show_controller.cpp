/*
 * Checks the conversation controller: joining and loading a chat, live messages, read marks,
 * typing reports, sending, the join request, catching up after a reconnection and closing. A
 * typical test builds a Conversation, scripts the store's answers, calls start(), drops the
 * recorded calls with take(), acts, and compares the calls, rows and feedback that follow. Events
 * on the bus are queued and need Fixture::deliver(), while the store's message callbacks are
 * called directly and act at once. Typing delays run on virtual time, network answers on the real
 * event loop. The last test uses ChatServerService with a socket.io peer instead of the fake
 * store.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "ChatTestFixture.h"
#include "core/controllers/LifeCycleController.h"
#include "core/infrastructure/firebase/service/ChatServerService.h"
#include "core/infrastructure/socketio/SocketIoClient.h"
#include "domains/app/events/WindowEvent.h"
#include "domains/chat/controllers/ChatBaseShowController.h"
#include "domains/chat/events/ChatLeavedEvent.h"
#include "domains/chat/events/ChatReconnectEvent.h"
#include "domains/chat/events/ChatSelectedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "support/ChatServerAppData.h"
#include "support/ChatServerPeer.h"
#include "support/FeedbackLog.h"
#include "support/TaskProbe.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

const QString kChat = QStringLiteral("chat-1");
const QString kVisitor = QStringLiteral("visitor-1");

// The conversation screen's part, reduced to what the base asks of it.
class TestConversation final : public ChatBaseShowController {
public:
    TestConversation(const QString& chatKey, const ChatShowDependencies& dependencies)
        : ChatBaseShowController(chatKey, dependencies) {}

    // The chat the screen shows. It starts as this controller's own chat, so a test is on screen
    // unless it assigns another key.
    QString opened = kChat;
    int backToListCalls = 0;
    int leavedCalls = 0;

    QString openedChatKey() const override { return opened; }
    void backToList() override { ++backToListCalls; }
    void onLeaved() override { ++leavedCalls; }
};

fire::Message message(const QString& key, const QString& sender,
                      MessageStatus status = MessageStatus::sent, std::optional<qint64> id = {},
                      qint64 sentAt = 0) {
    fire::Message::Data data;
    data.key = key;
    data.id = id;
    data.sender = sender;
    data.status = status;
    data.sentAt = sentAt;
    data.text = QStringLiteral("text of ") + key;
    return fire::Message(std::move(data));
}

// Rows follow the insertion order here, not sentAt or id. Messages without a key would share the
// empty key.
OrderedMap<QString, fire::Message> messages(const QList<fire::Message>& list) {
    OrderedMap<QString, fire::Message> out;
    for (const auto& m : list) out.insert(m.key().value_or(QString()), m);
    return out;
}

// A missing operator list and an empty one are different cases: std::nullopt makes the join
// request claim the first operator, an empty list does not. The apiId 31 is the chatId which that
// request sends.
fire::FireChat chatWith(std::optional<QStringList> operators, bool visitorLastUnread = false,
                        ChatStatus status = ChatStatus::work) {
    auto data = fixtures::chat(
                    ChatShape{.key = kChat, .status = status, .operators = operators, .apiId = 31})
                    .data();
    if (visitorLastUnread) {
        fire::LastMessage::Data last;
        last.key = QStringLiteral("m1");
        last.sender = kVisitor;
        last.status = MessageStatus::sent;
        data.lastMessage = fire::LastMessage(std::move(last));
    }
    return fire::FireChat(std::move(data));
}

// Matches the beginning of a recorded call, so "updateMessagesStatus" finds it for any chat, and
// "updateMessagesStatus chat-1 [m1]" finds it with exactly that list of keys.
bool contains(const QStringList& calls, const QString& prefix) {
    return std::any_of(calls.cbegin(), calls.cend(),
                       [&](const QString& call) { return call.startsWith(prefix); });
}

// A conversation over the fixture's store, with the application active and the window focused.
struct Conversation {
    // Members are destroyed from the last up: the model testers go before the controller whose
    // models they watch, and the controller goes before the feedback, lifecycle and fixture whose
    // addresses it was given. Keep this order when adding members.
    Fixture f;
    LifeCycleController lifeCycle;
    FeedbackLog feedback;
    std::unique_ptr<TestConversation> controller;
    std::unique_ptr<QAbstractItemModelTester> messagesTester;
    std::unique_ptr<QAbstractItemModelTester> attachmentsTester;

    // Passing std::nullopt leaves the chat out of the store while both users are still seeded, for
    // the case of a chat that arrives later. A null api means the fixture's own provider.
    explicit Conversation(std::optional<fire::FireChat> chat = chatWith(QStringList{kMe}),
                          ApiProvider* api = nullptr) {
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        f.store.seedUser(fixtures::user(kVisitor, true, UserRole::visitor));
        f.store.seedUser(fixtures::user(kMe, true, UserRole::operator_));
        if (chat)
            f.store.seedChat(*chat);
        controller = std::make_unique<TestConversation>(
            kChat, ChatShowDependencies{&f.store, &f.session, &lifeCycle, &feedback,
                                        api ? api : f.api.get(), &f.time});
        messagesTester = std::make_unique<QAbstractItemModelTester>(
            controller->messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        attachmentsTester = std::make_unique<QAbstractItemModelTester>(
            controller->attachments(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    bool start() {
        auto started = probe(controller->start());
        return QTest::qWaitFor([&] { return started->done; }, 5000) && !started->error &&
               !controller->loading();
    }

    void fire(auto event) {
        f.session.bus.fire(std::move(event));
        Fixture::deliver();
    }

    QStringList rows() const {
        QStringList keys;
        for (int row = 0; row < controller->messages()->rowCount(); ++row)
            keys << controller->messages()
                        ->data(controller->messages()->index(row), MessageListModel::KeyRole)
                        .toString();
        return keys;
    }
};

}  // namespace

class TstChatBaseShowController : public QObject {
    Q_OBJECT

private slots:
    void startJoinsLoadsListensThenMarksRead() {
        Conversation c(chatWith(QStringList{kMe}, true));
        // Scripted before start(), which fetches it. Of the four messages, m0 is the operator's
        // own and m2 is already read, which leaves m1 and m3 to be marked.
        c.f.store.messageAnswers[kChat] =
            messages({message("m0", kMe), message("m1", kVisitor),
                      message("m2", kVisitor, MessageStatus::read), message("m3", kVisitor)});
        QSignalSpy loading(c.controller.get(), &ChatBaseShowController::loadingChanged);
        QVERIFY(c.controller->loading());
        QVERIFY(c.start());
        // The order is part of the check: the channel is joined first, the listeners are added
        // once the history has been asked for, and the read marks come last, when the rows to mark
        // are known. The final call appears because the chat was built with an unread last message
        // from the visitor.
        QCOMPARE(c.f.store.take(),
                 (QStringList{"joinChatChannel chat-1", "getChatMessages chat-1",
                              "onChatMessageCreated chat-1", "onChatMessageUpdated chat-1",
                              "onChatMessageRemoved chat-1", "updateMessagesStatus chat-1 [m1,m3]",
                              "setLastMessageUnread chat-1"}));
        QCOMPARE(c.rows(), (QStringList{"m0", "m1", "m2", "m3"}));
        QCOMPARE(loading.count(), 1);
    }

    void liveMessagesInsertChangeAndRemoveRows() {
        Conversation c;
        c.f.store.messageAnswers[kChat] = messages({message("m1", kMe), message("m2", kMe)});
        QVERIFY(c.start());
        QSignalSpy inserted(c.controller->messages(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(c.controller->messages(), &QAbstractItemModel::dataChanged);
        QSignalSpy removed(c.controller->messages(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(c.controller->messages(), &QAbstractItemModel::modelReset);
        QSignalSpy jump(c.controller.get(), &ChatBaseShowController::jumpToNewest);
        // m3 is new and becomes a row. The updated m1 and the repeated m2 change their rows in
        // place, which makes two dataChanged. One removal hits m2, the unknown key is ignored, and
        // m1 and m3 remain without a model reset.
        c.f.store.created(message("m3", kMe));
        c.f.store.updated(message("m1", kMe, MessageStatus::read));
        c.f.store.created(message("m2", kMe, MessageStatus::delivered));  // a known key
        c.f.store.removed("m2");
        c.f.store.removed("never-there");
        QCOMPARE(c.rows(), (QStringList{"m1", "m3"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(jump.count(), 2);
        QCOMPARE(c.controller->messages()
                     ->data(c.controller->messages()->index(0), MessageListModel::StatusRole)
                     .toString(),
                 QStringLiteral("read"));
    }

    // Marked read: (a) at the start, (b) on arrival while on screen, (c) when the window
    // gains focus while on screen, (d) when the chat list selects it; each time only for a
    // visitor's message, a joined operator, an active application and a focused window.
    void readMarks_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("fromVisitor");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("marked");
        for (const QString trigger : {"start", "arrival", "focus", "selected"}) {
            // The five low bits stand for the five conditions: bits 11 is 8 + 2 + 1, an active
            // application with a visitor's message on screen, but the operator not joined and the
            // window not focused. With the unfocused half left out for "start" and "focus", 16 +
            // 32 + 16 + 32 = 96 rows remain.
            for (int bits = 0; bits < 32; ++bits) {
                const bool onScreen = bits & 1, fromVisitor = bits & 2, joined = bits & 4,
                           active = bits & 8, focused = bits & 16;
                // Focusing makes the window focused whatever it was before; the start knows
                // no focus but the one it begins with.
                if ((trigger == "focus" || trigger == "start") && !focused)
                    continue;
                // An arrival or a focused window does not tell which chat is being looked at, so
                // these two need the chat on screen. Starting or selecting the chat does not: with
                // bits 30, everything but onScreen, "start" and "selected" expect a mark, while
                // "arrival" gets none and neither does "focus".
                const bool screenNeeded = trigger == "arrival" || trigger == "focus";
                const bool marked =
                    fromVisitor && joined && active && focused && (onScreen || !screenNeeded);
                QTest::addRow("%s screen=%d visitor=%d joined=%d active=%d focused=%d",
                              qPrintable(trigger), onScreen, fromVisitor, joined, active, focused)
                    << trigger << onScreen << fromVisitor << joined << active << focused << marked;
            }
        }
    }

    // Prepares the state, stores one unmarked message and then pulls a single trigger, so a mark
    // found at the end can have come from nothing else. For "start" the message is in the history
    // and start() itself is the trigger; for the others it must stay out of the history, or
    // start() could mark it too early.
    void readMarks() {
        QFETCH(QString, trigger);
        QFETCH(bool, onScreen);
        QFETCH(bool, fromVisitor);
        QFETCH(bool, joined);
        QFETCH(bool, active);
        QFETCH(bool, focused);
        QFETCH(bool, marked);
        Conversation c(chatWith(joined ? QStringList{kMe} : QStringList{"op-colleague"}));
        c.controller->opened = onScreen ? kChat : QStringLiteral("another-chat");
        const fire::Message unread = message("m1", fromVisitor ? kVisitor : kMe);
        if (!active)
            c.lifeCycle.setLifecycleState(LifeCycleController::State::Inactive);
        if (trigger == "start")
            c.f.store.messageAnswers[kChat] = messages({unread});
        QVERIFY(c.start());
        // Comes after start(), so that the start always runs with a focused window. The "focus"
        // trigger needs the blur as well, to make the later focus a real change.
        if (!focused || trigger == "focus")
            c.fire(WindowEvent{"blur"});
        if (trigger != "start") {
            // Stored without a check, as a changed message is.
            c.f.store.updated(unread);
            QVERIFY(!contains(c.f.store.calls, "updateMessagesStatus"));
        }
        if (trigger == "arrival")
            c.f.store.created(unread);
        else if (trigger == "focus")
            c.fire(WindowEvent{"focus"});
        else if (trigger == "selected")
            c.fire(ChatSelectedEvent{kChat});
        QCOMPARE(contains(c.f.store.calls, "updateMessagesStatus chat-1 [m1]"), marked);
    }

    void otherWindowEventsAndOtherChatsChangeNothing() {
        Conversation c;
        QVERIFY(c.start());
        c.fire(WindowEvent{"blur"});
        // A window event that is neither "blur" nor "focus" must leave the flag as it was. Taken
        // for a focus, it would let the visitor's messages below be marked, since the chat is on
        // screen and joined.
        c.fire(WindowEvent{"minimize"});
        c.f.store.updated(message("m1", kVisitor));
        c.fire(ChatSelectedEvent{"another-chat"});
        c.f.store.created(message("m2", kVisitor));
        QVERIFY(!contains(c.f.store.calls, "updateMessagesStatus"));
        QVERIFY(!c.controller->windowFocused());
    }

    void theLastMessageIsReadOnlyWhenItIsAnUnreadVisitorMessage() {
        for (const bool visitorLastUnread : {true, false}) {
            Conversation c(chatWith(QStringList{kMe}, visitorLastUnread));
            QVERIFY(c.start());
            c.f.store.take();
            // The chat changes while on screen and joined: its last message is read.
            auto changed = chatWith(QStringList{kMe}, visitorLastUnread).copyWith([](auto& d) {
                d.unreadCount = 3;
            });
            c.f.store.updateChatData(changed);
            Fixture::deliver();
            QCOMPARE(c.f.store.take(), visitorLastUnread
                                           ? QStringList{"setLastMessageUnread chat-1"}
                                           : QStringList());
        }
    }

    void anEndedChatOnScreenGoesBackToTheListOnce() {
        Conversation c;
        QVERIFY(c.start());
        c.f.store.updateChatData(chatWith(QStringList{kMe}, false, ChatStatus::ended));
        Fixture::deliver();
        QCOMPARE(c.controller->backToListCalls, 1);
        QCOMPARE(c.controller->chat()->status(), ChatStatus::ended);
        // The chat is still ended and differs in another field. Going back to the list hangs on
        // the change of status and not on the status itself, so the count stays at one.
        c.f.store.updateChatData(
            chatWith(QStringList{kMe}, false, ChatStatus::ended).copyWith([](auto& d) {
                d.unreadCount = 1;
            }));
        Fixture::deliver();
        QCOMPARE(c.controller->backToListCalls, 1);

        // Not on screen: no way back needed. An archived copy of the chat is not this chat.
        Conversation other;
        other.controller->opened = QStringLiteral("another-chat");
        QVERIFY(other.start());
        // Fired straight on the bus to set the archive flag, the third value. The flag keeps the
        // event from being applied: the status stays work although the event carries lost.
        other.fire(ChatUpdatedEvent{chatWith(QStringList{kMe}, false, ChatStatus::lost), {}, true});
        QCOMPARE(other.controller->chat()->status(), ChatStatus::work);
        other.f.store.updateChatData(chatWith(QStringList{kMe}, false, ChatStatus::lost));
        Fixture::deliver();
        // The new status is taken over in any case; the return to the list depends on the chat
        // being on screen.
        QCOMPARE(other.controller->backToListCalls, 0);
        QCOMPARE(other.controller->chat()->status(), ChatStatus::lost);
    }

    void leavingThisChatCallsOnLeaved() {
        Conversation c;
        QVERIFY(c.start());
        c.fire(ChatLeavedEvent{fixtures::chat(ChatShape{.key = "another-chat"})});
        QCOMPARE(c.controller->leavedCalls, 0);
        c.fire(ChatLeavedEvent{chatWith(QStringList{kMe})});
        QCOMPARE(c.controller->leavedCalls, 1);
    }

    void typingIsReportedAfterABurstAndClearedLater() {
        Conversation c;
        QVERIFY(c.start());
        c.f.store.take();
        // Each change restarts a 500 ms wait. With changes 400 ms apart, two seconds pass without
        // a report; the 100 ms below complete 400 + 100 = 500 since "hello", and a single report
        // goes out with the latest text.
        for (const QString text : {"h", "he", "hel", "hell", "hello"}) {
            c.controller->setCommentText(text);
            c.f.time.advance(400);
        }
        QCOMPARE(c.f.store.take(), QStringList());
        QVERIFY(c.controller->hasCommentText());
        c.f.time.advance(100);
        QCOMPARE(c.f.store.take(),
                 QStringList{R"(sendPrinting chat-1 op-me {"type":"text","message":"hello"})"});
        // The report is taken back 5000 ms after it was sent, hence 4999 ms with nothing and one
        // more for the call.
        c.f.time.advance(4999);
        QCOMPARE(c.f.store.take(), QStringList());
        c.f.time.advance(1);
        QCOMPARE(c.f.store.take(), QStringList{"removePrinting chat-1 op-me"});

        // Deleting the whole text reports nothing; the earlier report is cleared on time.
        c.controller->setCommentText("x");
        c.f.time.advance(500);
        QCOMPARE(c.f.store.take().size(), 1);
        c.controller->setCommentText("");
        QVERIFY(!c.controller->hasCommentText());
        // This span also runs past the 500 ms wait, so a report for the emptied text would show up
        // here. The removal still counts from the report for "x".
        c.f.time.advance(4999);
        QCOMPARE(c.f.store.take(), QStringList());
        c.f.time.advance(1);
        QCOMPARE(c.f.store.take(), QStringList{"removePrinting chat-1 op-me"});
    }

    void blanksAloneSendNothing() {
        Conversation c;
        QVERIFY(c.start());
        c.f.store.take();
        c.controller->setCommentText("  ");
        // Blanks count as text until send() looks at them; afterwards the flag is down while the
        // field keeps its two spaces.
        QVERIFY(c.controller->hasCommentText());
        auto sent = probe(c.controller->send());
        QVERIFY(QTest::qWaitFor([&] { return sent->done; }, 5000));
        // Sending withdraws the typing report first, even with nothing to send. No sendMessage
        // follows, and no loader opens.
        QCOMPARE(c.f.store.take(), QStringList{"removePrinting chat-1 op-me"});
        QCOMPARE(c.controller->commentText(), QStringLiteral("  "));
        QVERIFY(!c.controller->hasCommentText());
        QCOMPARE(c.feedback.take(), QStringList());
    }

    void filesGoFirstOneAfterTheOtherThenTheTextUnderOneLoader() {
        Conversation c;
        QVERIFY(c.start());
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.png"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("png");
        }
        c.f.server.on("POST", "/api/chat/client/upload_file",
                      ScriptedAnswer::json(200, Json::parse(R"({"status":true,"file_name":"f",
                          "file_original_name":"a.png","file_size":3,"full_path":"/files/f",
                          "file_type":"image","mini_path":"/files/f-mini"})")));
        c.controller->addAttachment("a.png", dir.filePath("a.png"), true);
        c.controller->addAttachment("b.png", dir.filePath("b.png"), true);
        // The key of the edited message is fixed when send() begins: m8, chosen while the first
        // file's message is pending, must not reach this text, which still edits m7.
        c.controller->setEditMessageKey("m7");
        c.controller->setCommentText("look");
        c.f.store.take();
        // Holds back the store's answer to sendMessage, which stops send() midway. One waiting
        // call, with two files and a text to send, shows that a step starts after the one before
        // it has finished.
        c.f.store.held = {"sendMessage"};
        auto sent = probe(c.controller->send());
        QTRY_COMPARE_WITH_TIMEOUT(c.f.store.waiting(), 1, 5000);
        // Chosen meanwhile: belongs to the next send.
        c.controller->setEditMessageKey("m8");
        // The hold is lifted before the release; otherwise the second image and the text would be
        // held in turn and send() would not finish.
        c.f.store.held.clear();
        c.f.store.release();
        QVERIFY(QTest::qWaitFor([&] { return sent->done; }, 10000));
        QVERIFY(*sent->value);
        // Built from the upload's answer: full_path becomes url, file_size becomes size, mini_path
        // becomes preview and file_type becomes type. The edit key goes with the text and not with
        // the files.
        const QString image =
            R"(sendMessage chat-1 {"url":"/files/f","size":3,"preview":"/files/f-mini","type":"image"})";
        QCOMPARE(c.f.store.take(),
                 (QStringList{"removePrinting chat-1 op-me", image, image,
                              R"(sendMessage chat-1 {"text":"look","type":"text"} edit m7)"}));
        QCOMPARE(c.f.server.requests().size(), 2);
        QCOMPARE(c.feedback.take(), (QStringList{"loader open", "loader closed"}));
        QCOMPARE(c.controller->attachments()->count(), 0);
        QCOMPARE(c.controller->commentText(), QString());
    }

    // Each file in the strip tells how far its upload has gone, from 0 to 1 without going
    // back, and stops telling once the answer is in.
    void eachFileShowsHowFarItsUploadHasGone() {
        Conversation c;
        QVERIFY(c.start());
        QTemporaryDir dir;
        QFile file(dir.filePath("big.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4 * 1024 * 1024 = 4194304 bytes, the file_size in the answer. The file is closed before
        // sending, because buffered bytes may not have reached the disk yet.
        file.write(QByteArray(4 * 1024 * 1024, 'x'));
        file.close();
        // Puts the server's answer delay on the virtual clock: the 1000 ms pass when the test
        // advances time, so an upload stays fully sent but unanswered for as long as the checks
        // need.
        c.f.server.setTimeSource(&c.f.time);
        ScriptedAnswer stored = ScriptedAnswer::json(200, Json::parse(R"({"status":true,
            "file_name":"f","file_original_name":"big.pdf","file_size":4194304,
            "full_path":"/files/f","file_type":"file","mini_path":"/files/f-icon"})"));
        stored.delayMs = 1000;
        c.f.server.on("POST", "/api/chat/client/upload_file", stored);
        c.controller->addAttachment("big.pdf", dir.filePath("big.pdf"), false);
        c.controller->addAttachment("waits.pdf", dir.filePath("big.pdf"), false);
        AttachmentListModel* strip = c.controller->attachments();
        const auto progressOf = [strip](int row) {
            return strip->data(strip->index(row), AttachmentListModel::ProgressRole).toDouble();
        };
        // -1 stands for no upload under way and is kept apart from 0, an upload that has just
        // begun.
        QCOMPARE(progressOf(0), -1.0);
        QList<double> seen;
        // Connected before send() so that the first value, 0, is caught. It follows row 0,
        // whichever file is there.
        connect(strip, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                    if (from.row() == 0 && roles.contains(AttachmentListModel::ProgressRole))
                        seen << progressOf(0);
                });

        auto sent = probe(c.controller->send());
        QTRY_COMPARE_WITH_TIMEOUT(c.f.server.requests().size(), 1, 10000);
        // 1.0 is reached with the answer still outstanding: the share tells of bytes sent, not of
        // the file being accepted.
        QTRY_COMPARE_WITH_TIMEOUT(progressOf(0), 1.0, 5000);
        QCOMPARE(progressOf(1), -1.0);  // the next file waits its turn
        QCOMPARE(seen.first(), 0.0);
        // Checked before the first file leaves the strip. After that, row 0 is the second file,
        // whose share begins again at 0 and would break the order.
        QVERIFY2(std::is_sorted(seen.cbegin(), seen.cend()), "the share never goes back");
        // How many steps come between depends on the machine: Qt reports an upload's progress
        // at most every 100 ms, and over loopback the whole file may go out within that.
        for (const double share : std::as_const(seen))
            QVERIFY2(share >= 0.0 && share <= 1.0 &&
                         std::abs(share * 100 - std::round(share * 100)) < 1e-6,
                     "the share is shown in whole percents");

        // Lets the first answer out. The first file's message is sent and its row removed, so
        // waits.pdf moves up to row 0 and its upload begins.
        c.f.time.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(c.f.server.requests().size(), 2, 10000);
        QCOMPARE(strip->count(), 1);  // the first is sent and gone
        QTRY_COMPARE_WITH_TIMEOUT(progressOf(0), 1.0, 5000);
        c.f.time.advance(1000);
        QVERIFY(QTest::qWaitFor([&] { return sent->done; }, 10000));
        QVERIFY(*sent->value);
        QCOMPARE(strip->count(), 0);
    }

    void aFailedUploadKeepsTheFileAndHoldsTheTextBack() {
        Conversation c;
        QVERIFY(c.start());
        QTemporaryDir dir;
        QFile file(dir.filePath("doc.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pdf");
        file.close();
        c.f.server.on("POST", "/api/chat/client/upload_file", ScriptedAnswer::json(500, {}));
        c.controller->addAttachment("doc.pdf", dir.filePath("doc.pdf"), false);
        c.controller->setCommentText("see the file");
        c.f.store.take();
        auto first = probe(c.controller->send());
        QVERIFY(QTest::qWaitFor([&] { return first->done; }, 10000));
        // A failed upload is an outcome of send(), given as false. The recorded calls below hold
        // no sendMessage, so the text does not go out without the file it may refer to.
        QVERIFY(!*first->value);
        QCOMPARE(c.f.store.take(), QStringList{"removePrinting chat-1 op-me"});
        QCOMPARE(
            c.feedback.take(),
            (QStringList{"loader open", "error: Could not load the data | Please try again later",
                         "loader closed"}));
        QCOMPARE(c.controller->attachments()->count(), 1);
        QCOMPARE(c.controller->attachments()
                     ->data(c.controller->attachments()->index(0), AttachmentListModel::ErrorRole)
                     .toString(),
                 QStringLiteral("Could not load the data"));
        // The share returns to -1, so a failed file does not look stuck at its last value.
        QCOMPARE(
            c.controller->attachments()
                ->data(c.controller->attachments()->index(0), AttachmentListModel::ProgressRole)
                .toDouble(),
            -1.0);
        QCOMPARE(c.controller->commentText(), QStringLiteral("see the file"));
        QVERIFY(c.controller->hasCommentText());

        // Sending again knowingly: the text goes, the file stays with its error.
        auto second = probe(c.controller->send());
        QVERIFY(QTest::qWaitFor([&] { return second->done; }, 10000));
        QCOMPARE(c.f.store.take(),
                 (QStringList{"removePrinting chat-1 op-me",
                              R"(sendMessage chat-1 {"text":"see the file","type":"text"})"}));
        QCOMPARE(c.controller->attachments()->count(), 1);
        QCOMPARE(c.controller->commentText(), QString());
    }

    void aFailedSendPutsTheTextBack() {
        Conversation c;
        QVERIFY(c.start());
        c.f.store.failing = {"sendMessage"};
        c.controller->setCommentText("hello");
        auto sent = probe(c.controller->send());
        QVERIFY(QTest::qWaitFor([&] { return sent->done; }, 5000));
        QVERIFY(!*sent->value);
        // The text returns to the field for another try. With no file attached no loader opened,
        // so the feedback holds just the error.
        QCOMPARE(c.controller->commentText(), QStringLiteral("hello"));
        QCOMPARE(c.feedback.take(), QStringList{"error: Error | Please try again later"});
        QVERIFY(!c.controller->sending());
    }

    void theCatchUpCountsFromTheNewestNumberedMessage() {
        Conversation c;
        // c is the newest but has no id, so it is passed over. b has the highest id, 5, yet the
        // catch-up counts from 4, the id of d, which has the same time 300 and stands later in the
        // list. Should 5 be sent again, its known key would change a row and not add one.
        c.f.store.messageAnswers[kChat] =
            messages({message("a", kMe, MessageStatus::read, 1, 100),
                      message("b", kMe, MessageStatus::read, 5, 300),
                      message("c", kMe, MessageStatus::read, std::nullopt, 900),
                      message("d", kMe, MessageStatus::read, 4, 300)});
        // The key chat-1@4 holds the fake store's answer to a request counting from 4. A request
        // with another number would not bring e, and the rows below would differ.
        c.f.store.messageAnswers[kChat + "@4"] =
            messages({message("e", kVisitor, MessageStatus::read, 6, 950)});
        QVERIFY(c.start());
        c.f.store.take();
        c.fire(ChatReconnectEvent{});
        QCOMPARE(c.f.store.take(), QStringList{"getChatMessages chat-1 4"});
        QCOMPARE(c.rows(), (QStringList{"a", "b", "c", "d", "e"}));

        // Nothing numbered yet: everything is fetched again, and nothing is doubled.
        Conversation unnumbered;
        unnumbered.f.store.messageAnswers[kChat] = messages({message("x", kMe)});
        QVERIFY(unnumbered.start());
        unnumbered.f.store.take();
        unnumbered.f.store.messageAnswers[kChat] = messages({message("x", kMe), message("y", kMe)});
        unnumbered.fire(ChatReconnectEvent{});
        // Without an id there is nothing to count from, so the call carries no number. x comes
        // back under its known key and does not add a second row.
        QCOMPARE(unnumbered.f.store.take(), QStringList{"getChatMessages chat-1"});
        QCOMPARE(unnumbered.rows(), (QStringList{"x", "y"}));
    }

    void joinRequestOutcomes_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QStringList>("feedback");
        const QStringList open{"loader open"};
        // An accepted request shows its notice while the loader is still open, whereas a refusal
        // is told after the loader has closed. The server's info is the text when given, and a
        // refusal without it says Error. An unanswered request leaves just the loader's opening
        // and closing.
        QTest::newRow("accepted with a notice")
            << 200 << QByteArray(R"({"success":true,"info":"You are first"})") << true
            << QStringList{"loader open", "success: You are first", "loader closed"};
        QTest::newRow("accepted") << 200 << QByteArray(R"({"success":true})") << true
                                  << QStringList{"loader open", "loader closed"};
        QTest::newRow("refused with a reason")
            << 200 << QByteArray(R"({"success":false,"info":"Taken"})") << false
            << QStringList{"loader open", "loader closed", "error: Taken"};
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false})") << false
                                 << QStringList{"loader open", "loader closed", "error: Error"};
        QTest::newRow("error answer")
            << 500 << QByteArray("{}") << false
            << QStringList{"loader open", "loader closed",
                           "error: Could not load the data | Please try again later"};
        QTest::newRow("unreadable answer")
            << 200 << QByteArray("[1]") << false
            << QStringList{"loader open", "loader closed", "error: Error"};
        QTest::newRow("no answer")
            << 0 << QByteArray("{}") << false << QStringList{"loader open", "loader closed"};
    }

    void joinRequestOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, joined);
        QFETCH(QStringList, feedback);
        ApiProvider refusing(FakeHttpServer::refusingUrl());
        Conversation c(chatWith(std::nullopt), status == 0 ? &refusing : nullptr);
        QVERIFY(c.start());
        c.f.store.take();
        c.f.server.on("POST", "/api/chat/client/first_operator_connect_to_chat",
                      ScriptedAnswer::json(status, Json::parse(body.constData())));
        auto done = probe(c.controller->connectChatRequest());
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 10000));
        // The task ends without an error in all rows: a failure is the value false, with the
        // feedback telling the operator why where there is something to tell.
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QCOMPARE(*done->value, joined);
        QCOMPARE(c.feedback.take(), feedback);
        // The operator is entered in the store after the server has agreed, and not on a refusal
        // or a failure.
        QCOMPARE(contains(c.f.store.take(), "connectOperator chat-1 op-me"), joined);
        // With status 0 the request went to the refusing address, so this server recorded nothing
        // and requests()[0] would be out of range. In the body, chatId is the chat's apiId and not
        // its key, and userId is the operator's account 6.
        if (status != 0)
            QCOMPARE(c.f.server.requests()[0].json().dump(),
                     std::string(R"({"chatId":31,"firstOperator":true,"userId":6})"));
    }

    void joinRequestForAnEmptyOperatorListIsNotTheFirstOperator() {
        Conversation c(chatWith(QStringList{}));
        QVERIFY(c.start());
        c.f.server.on("POST", "/api/chat/client/first_operator_connect_to_chat",
                      ScriptedAnswer::json(200, Json::parse(R"({"success":true})")));
        auto done = probe(c.controller->connectChatRequest());
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 10000));
        QCOMPARE(c.f.server.requests()[0].json()["firstOperator"].get<bool>(), false);
        // A joined operator asks nothing.
        Conversation joined;
        QVERIFY(joined.start());
        auto again = probe(joined.controller->connectChatRequest());
        // Done without running the event loop: with the operator already in the chat's list, the
        // request returns before any waiting.
        QVERIFY(again->done);
        QCOMPARE(joined.f.server.requests().size(), 0);
        QCOMPARE(joined.feedback.take(), QStringList());
    }

    void closeStopsEverythingAtOnce() {
        Conversation c;
        QVERIFY(c.start());
        // Leaves a typing wait running, so that close() has a timer to stop.
        c.controller->setCommentText("typing");
        c.f.store.take();
        c.controller->close();
        QCOMPARE(c.f.store.take(),
                 (QStringList{"leaveChatChannel chat-1", "removePrinting chat-1 op-me"}));
        // Ten seconds cover both the 500 ms wait and the 5000 ms clearing. The blur after it must
        // go unheard, which is why windowFocused() is still true below.
        c.f.time.advance(10'000);
        c.fire(WindowEvent{"blur"});
        c.fire(ChatReconnectEvent{});
        QCOMPARE(c.f.store.take(), QStringList());
        QVERIFY(c.controller->windowFocused());
        QCOMPARE(c.f.time.activeTimers(), 0);
    }

    void aMessageAfterTheControllerIsGoneIsDropped() {
        Conversation c;
        QVERIFY(c.start());
        // Copies of the callbacks play a message already on its way: they can still be called
        // after the controller has left the channel or been destroyed.
        const auto created = c.f.store.created;
        const auto updated = c.f.store.updated;
        const auto removed = c.f.store.removed;
        // Before the channel is left: closed, still alive.
        c.controller->close();
        created(message("late", kVisitor));
        QCOMPARE(c.rows(), QStringList());
        // After it is gone altogether.
        c.messagesTester.reset();
        c.attachmentsTester.reset();
        c.controller.reset();
        // These calls pass by returning: the callbacks must notice that the controller is gone and
        // not reach into it.
        created(message("later", kVisitor));
        updated(message("later", kVisitor));
        removed("later");
    }

    void aChatNotStoredYetIsAwaited() {
        Conversation c(std::nullopt);
        c.f.store.messageAnswers[kChat] = messages({message("m1", kVisitor)});
        QVERIFY(c.start());
        QVERIFY(!c.controller->hasChat());
        QCOMPARE(c.rows(), QStringList{"m1"});
        // Messages load without the chat, but without its operator list the operator does not
        // count as joined, so m1 stays unmarked.
        QVERIFY(!contains(c.f.store.calls, "updateMessagesStatus"));
        QSignalSpy chatChanged(c.controller.get(), &ChatBaseShowController::chatChanged);
        // The chat's arrival makes up for what start() could not do: it finds the visitor and
        // marks the message already loaded.
        c.f.store.createChat(chatWith(QStringList{kMe}));
        Fixture::deliver();
        QVERIFY(c.controller->hasChat());
        QCOMPARE(chatChanged.count(), 1);
        QCOMPARE(c.controller->visitorUser()->key(), std::optional<QString>(kVisitor));
        QVERIFY(contains(c.f.store.calls, "updateMessagesStatus chat-1 [m1]"));
    }

    void aFailedLoadEndsTheLoadingAndCanBeRetried() {
        Conversation c;
        c.f.store.failing = {"getChatMessages"};
        auto started = probe(c.controller->start());
        QVERIFY(QTest::qWaitFor([&] { return started->done; }, 5000));
        QVERIFY(!c.controller->loading());
        QVERIFY(c.controller->loadFailed());
        QCOMPARE(c.feedback.take(),
                 QStringList{"error: Could not load the data | Please try again later"});
        // The failure is lifted before reload(), or the second load would fail the same way. The
        // wait below asks for both flags, since a cleared failure alone does not mean that the
        // load is over.
        c.f.store.failing.clear();
        c.f.store.messageAnswers[kChat] = messages({message("m1", kMe)});
        c.controller->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!c.controller->loadFailed() && !c.controller->loading(), 2000);
        QCOMPARE(c.rows(), QStringList{"m1"});
    }

    // The real socket.io server: history, a live message, and the catch-up after the server
    // came back.
    void followsTheChatServerAcrossAReconnection() {
        useEnglish();
        VirtualTime time;
        ChatServerPeer peer{ChatServerPeer::Options{
            "test-token",
            QStringLiteral(PARLORA_SOURCE_DIR "/tests/peers/fixtures/chat-server.json")}};
        QVERIFY(peer.start());
        FakeAppSession session;
        session.data = chatServerAppData(peer.url(), QStringLiteral("op1"), false);
        // The service gets the virtual clock, so its reconnection wait ends when the test advances
        // time.
        ChatServerService service(session, time);
        auto init = probe(service.init(QStringLiteral("test-token")));
        QVERIFY(QTest::qWaitFor([&] { return init->done; }, 10000));
        QVERIFY2(!init->error, qPrintable(init->errorText()));
        LifeCycleController lifeCycle;
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        FeedbackLog feedback;
        TestConversation conversation(
            "c1", ChatShowDependencies{&service, &session, &lifeCycle, &feedback, nullptr, &time});
        conversation.opened = "c1";
        QAbstractItemModelTester tester(conversation.messages(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto started = probe(conversation.start());
        QVERIFY(QTest::qWaitFor([&] { return started->done; }, 10000));
        QCOMPARE(conversation.messages()->messages().keys(), (QList<QString>{"m1", "m2", "m3"}));

        peer.emitEvent(
            "message.created",
            Json::parse(
                R"({"id":4,"key":"m4","type":"text","sender":"v1","sentAt":1700000002000,"chatKey":"c1"})"),
            "c1");
        QTRY_COMPARE_WITH_TIMEOUT(conversation.messages()->count(), 4, 5000);

        SocketIoClient* socket = service.socket();
        QSignalSpy reconnected(socket, &SocketIoClient::reconnected);
        QVERIFY(peer.restart());
        // The client must have noticed the loss first. With the clock at rest it does not come
        // back until advance(), which leaves time to script the answer with m5.
        QVERIFY(QTest::qWaitFor([&] { return !socket->isConnected(); }, 5000));
        peer.fixture("getChatMessages", Json::parse(R"({"c1":{
            "m5":{"id":5,"key":"m5","type":"text","sender":"v1","sentAt":1700000003000,"text":"missed"}}})"));
        time.advance(5000);
        QVERIFY(QTest::qWaitFor([&] { return reconnected.count() > 0; }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(conversation.messages()->count(), 5, 5000);
        // The quotes carry backslashes because the recorded frames are strings dumped once more as
        // JSON. The number 4 comes from the live m4, so messages received after the history move
        // the starting point too.
        QVERIFY(peer.command("frames").dump().find(
                    R"(operator/getChatMessages\",{\"chatKey\":\"c1\",\"lastMessageId\":\"4\"})") !=
                std::string::npos);
        // The conversation leaves its channel while the service is still running; the service is
        // shut down after it.
        conversation.close();
        auto destroyed = probe(service.destroy());
        QVERIFY(QTest::qWaitFor([&] { return destroyed->done; }, 5000));
    }
};

QTEST_GUILESS_MAIN(TstChatBaseShowController)
#include "tst_chat_base_show_controller.moc"
