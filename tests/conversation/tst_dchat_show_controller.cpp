// The conversation pane's controller: one per chat key, the composer's state across chat
// switches, the send mode, keys, the e-mail question, paste and drop, editing, the hooks.
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "chat/ChatTestFixture.h"
#include "core/controllers/LanguageController.h"
#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "domains/chat/events/ChatLeavedEvent.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "screens_desktop/chat/show/KeyRules.h"
#include "support/RecordingFeedback.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

// Drives the desktop conversation controller through its public calls and checks what comes out:
// signals, stored settings, recorded toasts, store calls and HTTP requests. Each test builds its
// own Pane, which seeds two chats and hands its fakes to DChatShowController::forChat; the
// controllers then live in the shared Registry until the Pane clears it. State that depends on
// seeding, such as the visitor, the send mode, the clock or the scripted messages, is prepared
// before the pane is opened. Loading, sending and bus events may finish later, so those checks
// poll with a timeout instead of comparing at once.
const QString kChatA = QStringLiteral("chat-a");
const QString kChatB = QStringLiteral("chat-b");

// Member order matters: the store's path comes from dir, so dir is declared first, and because
// destruction runs backwards the store is gone before the temporary directory is removed.
struct Pane {
    Fixture f;
    LifeCycleController lifeCycle;
    RecordingFeedback feedback;
    QTemporaryDir dir;
    KeyValueStore store{dir.filePath("app-store.ini")};
    QString opened;
    int backCalls = 0;

    Pane() {
        // Set before a controller can exist, so each test starts with the app in the resumed
        // state.
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        for (const QString& key : {kChatA, kChatB})
            f.seed(
                fixtures::chat(ChatShape{.key = key, .operators = QStringList{kMe}, .apiId = 31}),
                false);
    }
    // The body of a destructor runs before the members are destroyed, so registered controllers
    // are dropped while the fixture, feedback and store they point to are still alive. Without it
    // a controller would also leak into the next test, since the Registry is shared.
    ~Pane() { Registry::instance().clear(); }

    // Filled by position, so the order must follow the fields of ChatShowDependencies. These are
    // plain pointers into this Pane, and no controller may outlive it.
    ChatShowDependencies dependencies() {
        return {&f.store, &f.session, &lifeCycle, &feedback, f.api.get(), &f.time};
    }
    DChatShowController* open(const QString& key, bool autoJoin = false) {
        // Assigned before forChat, so the callback already names the new chat if it is asked
        // during construction. It reads the member at call time: after B is opened, A's callback
        // answers "chat-b" too.
        opened = key;
        return DChatShowController::forChat(key, autoJoin,
                                            {[this] { return opened; },
                                             [this] {
                                                 ++backCalls;
                                             }},
                                            dependencies(), &store);
    }
};

// Returned through a pointer because QMimeData is a QObject and cannot be copied. A caller that
// dereferences the temporary directly keeps it alive until the end of that full statement, long
// enough for one controller call.
std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and its
// namesake then runs once per row, with a fresh Pane each time.
class TstDChatShowController : public QObject {
    Q_OBJECT

private slots:
    // A -> B -> A finds A's text, attachments and edit state as they were; closing A in the
    // chat list and opening it again starts empty.
    void oneControllerPerChatKey() {
        Pane pane;
        DChatShowController* a = pane.open(kChatA);
        // Stays attached to A's model and checks its structure on every change, reporting a broken
        // rule as a failure of this test.
        QAbstractItemModelTester tester(a->messageList(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        a->setCommentText("draft for A");
        QTemporaryDir files;
        QFile pdf(files.filePath("offer.pdf"));
        // Opening for writing creates the file, so the attachment is a real, empty file on disk.
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        a->pickFiles({QUrl::fromLocalFile(pdf.fileName())});
        DChatShowController* b = pane.open(kChatB);
        QVERIFY(b != a);
        QCOMPARE(b->commentText(), QString());
        QCOMPARE(pane.open(kChatA), a);
        QCOMPARE(a->commentText(), "draft for A");
        QCOMPARE(a->attachments()->count(), 1);

        QVERIFY(Registry::instance().remove<DChatShowController>(kChatA, true));
        // Deferred deletions normally wait for an event loop, which this test does not return to
        // before reopening the chat. Delivering them here finishes off the old controller first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DChatShowController* again = pane.open(kChatA);
        // The new controller may be given the old one's address, so comparing pointers would prove
        // nothing; the empty text and attachment list show that the state is new.
        QCOMPARE(again->commentText(), QString());
        QCOMPARE(again->attachments()->count(), 0);
    }

    void sendTypeFromTheStore_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("mode");
        // An invalid QVariant stands for a setting that was never written. Only the exact text
        // "ctrl_enter" selects that mode; unknown text and a number both fall back to "enter".
        QTest::newRow("none") << QVariant() << "enter";
        QTest::newRow("ctrl_enter") << QVariant("ctrl_enter") << "ctrl_enter";
        QTest::newRow("other text") << QVariant("shift_enter") << "enter";
        QTest::newRow("number") << QVariant(3) << "enter";
    }

    void sendTypeFromTheStore() {
        QFETCH(QVariant, stored);
        QFETCH(QString, mode);
        Pane pane;
        // Written before the pane opens, so the controller finds the value in the store.
        if (stored.isValid())
            pane.store.setValue("chat_send_type", stored);
        auto* c = pane.open(kChatA);
        QCOMPARE(c->sendType(), mode);
        // Saving has to reach both the store and the running controller: without reopening, plain
        // Return now breaks the line and Ctrl+Return sends.
        c->saveSendType("ctrl_enter");
        QCOMPARE(pane.store.value("chat_send_type").toString(), "ctrl_enter");
        QCOMPARE(c->keyOutcome(Qt::Key_Return, Qt::NoModifier, true),
                 int(key_rules::Outcome::InsertLineBreak));
        QCOMPARE(c->keyOutcome(Qt::Key_Return, Qt::ControlModifier, true),
                 int(key_rules::Outcome::Send));
    }

    // An offline visitor with an e-mail: text asks, files alone do not, an edit does not.
    void emailQuestion() {
        Pane pane;
        auto visitor = pane.f.store.getUser(pane.f.store.getChat(kChatA)->visitor());
        QVERIFY(visitor);
        // A copy is changed and seeded again as a new user, so the visitor is offline and has an
        // e-mail by the time the controller opens.
        auto data = visitor->data();
        data.hasEmail = true;
        data.online = false;
        pane.f.store.seedUser(fire::User(data));
        auto* c = pane.open(kChatA);
        QVERIFY(c->mailIcon());
        QSignalSpy asked(c, &DChatShowController::askEmail);
        c->sendEvent();
        QCOMPARE(asked.size(), 0);  // nothing typed
        c->setCommentText("hello");
        c->sendEvent();
        QCOMPARE(asked.size(), 1);
        // With an edit key set, the same call finishes the edit: the question count stays at one
        // and the key is cleared.
        c->setEditMessageKey("m1");
        c->sendEvent();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(c->editMessageKey(), QString());
    }

    // "yes" mails the text behind the loader and then sends it to the chat whatever the mail
    // did; a mail that failed says so, so the operator knows the visitor got nothing by mail.
    void emailAnswer_data() {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("mails");
        QTest::newRow("no: the chat only") << false << 200 << QStringList() << 0;
        QTest::newRow("yes: mailed") << true << 200 << QStringList() << 1;
        QTest::newRow("yes: the mail fails")
            << true << 500 << QStringList{"Error|Please try again later"} << 1;
    }

    void emailAnswer() {
        QFETCH(bool, mail);
        QFETCH(int, status);
        QFETCH(QStringList, toasts);
        QFETCH(int, mails);
        Pane pane;
        pane.f.server.on("POST", "/api/chat/client/send_to_email",
                         ScriptedAnswer::json(status, Json::object()));
        auto* c = pane.open(kChatA);
        // The opening load must settle first, so that the calls checked below come from the answer
        // and not from opening the chat.
        QTRY_VERIFY_WITH_TIMEOUT(!c->loading(), 5000);
        c->setCommentText("see you tomorrow");
        pane.f.store.take();
        c->answerEmail(mail);
        QTRY_VERIFY_WITH_TIMEOUT(
            pane.f.store.calls.contains(
                R"(sendMessage chat-a {"text":"see you tomorrow","type":"text"})"),
            5000);
        QTRY_VERIFY_WITH_TIMEOUT(!c->sending(), 5000);
        QCOMPARE(pane.feedback.toasts, toasts);
        // The chat message goes through the store and not over HTTP, so the server sees only the
        // mail: no request for "no", one for "yes", even when it fails.
        QCOMPARE(pane.f.server.requests().size(), mails);
        if (mails) {
            const Json body = pane.f.server.requests().first().json();
            QCOMPARE(QString::fromStdString(body.value("message", std::string())),
                     QStringLiteral("see you tomorrow"));
            // The loader is shown once and closed once, also when the mail is answered with 500.
            QCOMPARE(pane.feedback.opened, 1);
            QCOMPARE(pane.feedback.closed, 1);
        }
        QCOMPARE(c->commentText(), QString());
    }

    // Messages either side of midnight fall under two pills, yesterday's and today's, by the
    // local clock (the tests pin TZ=Europe/Moscow); other days by date, earlier years with the
    // year mark in both languages.
    void dayPillsAroundMidnight_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("pills");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("ru") << "ru" << QStringList{"вчера", "вчера", "сегодня"}
                            << QStringList{"завтра", "5 января", "31 декабря 2025г"};
        QTest::newRow("en") << "en" << QStringList{"yesterday", "yesterday", "today"}
                            << QStringList{"tomorrow", "5 January", "31 December 2025г"};
    }

    void dayPillsAroundMidnight() {
        QFETCH(QString, language);
        QFETCH(QStringList, pills);
        QFETCH(QStringList, labels);
        // Built in local time, as the day labels are. The clock is later set to 00:01 on 11 March,
        // and the messages fall at 23:58:00 and 23:59:59 on the 10th and 00:00:30 on the 11th.
        const QDateTime midnight(QDate(2026, 3, 11), QTime(0, 0));
        Pane pane;
        // Only the English row registers a language controller, and it does so before the pane
        // opens. The Russian row adds none and expects Russian labels.
        if (language == u"en")
            Registry::instance()
                .put(std::make_unique<LanguageController>(QLocale(QLocale::English)))
                ->setDeviceLanguage();
        pane.f.time.setNow(midnight.addSecs(60).toMSecsSinceEpoch());
        const auto at = [&](const char* key, int secondsFromMidnight) {
            fire::Message::Data data;
            data.key = QString::fromLatin1(key);
            data.sender = kMe;
            data.text = QStringLiteral("text");
            data.sentAt = midnight.addSecs(secondsFromMidnight).toMSecsSinceEpoch();
            return std::pair<QString, fire::Message>(QString::fromLatin1(key),
                                                     fire::Message(std::move(data)));
        };
        OrderedMap<QString, fire::Message> answer;
        for (const auto& [key, message] : {at("late", -120), at("later", -1), at("after", 30)})
            answer.insert(key, message);
        // Scripted before opening, because the pane asks for its messages as it loads.
        pane.f.store.messageAnswers[kChatA] = answer;
        auto* c = pane.open(kChatA);
        QTRY_VERIFY_WITH_TIMEOUT(!c->loading(), 5000);
        ConversationMessagesModel* list = c->messageList();
        QStringList shown;
        for (int row = 0; row < list->rowCount(); ++row)
            shown << list->index(row).data(ConversationMessagesModel::DayLabelRole).toString();
        QCOMPARE(shown, pills);
        // All three messages share a sender and rows 1 and 2 are only 31 seconds apart, so it is
        // the change of day that ends one group at row 1 and starts another at row 2.
        QCOMPARE(list->index(1).data(ConversationMessagesModel::ShowInfoRole).toBool(), true);
        QCOMPARE(list->index(2).data(ConversationMessagesModel::ShowTitleRole).toBool(), true);
        QCOMPARE((QStringList{c->dayLabel("2026-03-12"), c->dayLabel("2026-01-05"),
                              c->dayLabel("2025-12-31")}),
                 labels);
    }

    // Files are refused while a message is edited; text is still pasted.
    void pasteWhileEditing() {
        Pane pane;
        auto* c = pane.open(kChatA);
        QTemporaryDir files;
        // The upper-case extension is deliberate input: the file must be accepted all the same.
        QFile pdf(files.filePath("offer.PDF"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        c->checkItemsFromPasteAndDrop(*filesData({pdf.fileName()}), true);
        QCOMPARE(c->attachments()->count(), 1);
        c->setEditMessageKey("m1");
        c->checkItemsFromPasteAndDrop(*filesData({pdf.fileName()}), true);
        QCOMPARE(c->attachments()->count(), 1);
        // Pasted text is announced by a signal, so the spy has to exist before the paste.
        QSignalSpy inserted(c, &DChatShowController::insertText);
        QMimeData text;
        text.setText("pasted words");
        c->checkItemsFromPasteAndDrop(text, true);
        QCOMPARE(inserted.size(), 1);
        c->checkItemsFromPasteAndDrop(text, false);  // a drop of text does nothing
        QCOMPARE(inserted.size(), 1);
    }

    void slashOpensQuickReplies() {
        Pane pane;
        auto* c = pane.open(kChatA);
        c->setCommentText("/");
        QVERIFY(c->showFastMessages());
        c->setCommentText("");
        QVERIFY(!c->showFastMessages());
        // The panel is closed at this point, so the toggle opens it; typing text that does not
        // start with a slash must then close it again.
        c->toggleFastMessageWidget();
        c->setCommentText("hi");
        QVERIFY(!c->showFastMessages());
    }

    void leavingCancelsTheEdit() {
        Pane pane;
        auto* c = pane.open(kChatA);
        c->setEditMessageKey("m1");
        c->setEditMessageText("old text");
        c->setCommentText("old text");
        c->openFastMessages();
        // One event has to undo three things: the edit key, the composer's text and the open quick
        // replies. The key is polled because the event may be handled later.
        pane.f.session.bus.fire(ChatLeavedEvent{*pane.f.store.getChat(kChatA)});
        QTRY_VERIFY_WITH_TIMEOUT(c->editMessageKey().isEmpty(), 1000);
        QCOMPARE(c->commentText(), QString());
        QVERIFY(!c->showFastMessages());
    }
};

// Supplies main() and the application object whose event loop the polling checks rely on. The moc
// include after it is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstDChatShowController)
#include "tst_dchat_show_controller.moc"
