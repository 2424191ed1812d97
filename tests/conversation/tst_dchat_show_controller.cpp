// The conversation pane's controller: one per chat key, the composer's state across chat
// switches, the send mode, keys, the e-mail question, paste and drop, editing, the hooks.
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "chat/ChatTestFixture.h"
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

const QString kChatA = QStringLiteral("chat-a");
const QString kChatB = QStringLiteral("chat-b");

struct Pane {
    Fixture f;
    LifeCycleController lifeCycle;
    RecordingFeedback feedback;
    QTemporaryDir dir;
    KeyValueStore store{dir.filePath("app-store.ini")};
    QString opened;
    int backCalls = 0;

    Pane() {
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        for (const QString& key : {kChatA, kChatB})
            f.seed(
                fixtures::chat(ChatShape{.key = key, .operators = QStringList{kMe}, .apiId = 31}),
                false);
    }
    ~Pane() { Registry::instance().clear(); }

    ChatShowDependencies dependencies() {
        return {&f.store, &f.session, &lifeCycle, &feedback, f.api.get(), &f.time};
    }
    DChatShowController* open(const QString& key, bool autoJoin = false) {
        opened = key;
        return DChatShowController::forChat(key, autoJoin,
                                            {[this] { return opened; },
                                             [this] {
                                                 ++backCalls;
                                             }},
                                            dependencies(), &store);
    }
};

std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

}  // namespace

class TstDChatShowController : public QObject {
    Q_OBJECT

private slots:
    // A -> B -> A finds A's text, attachments and edit state as they were; closing A in the
    // chat list and opening it again starts empty.
    void oneControllerPerChatKey() {
        Pane pane;
        DChatShowController* a = pane.open(kChatA);
        QAbstractItemModelTester tester(a->messageList(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        a->setCommentText("draft for A");
        QTemporaryDir files;
        QFile pdf(files.filePath("offer.pdf"));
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DChatShowController* again = pane.open(kChatA);
        QCOMPARE(again->commentText(), QString());
        QCOMPARE(again->attachments()->count(), 0);
    }

    void sendTypeFromTheStore_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("mode");
        QTest::newRow("none") << QVariant() << "enter";
        QTest::newRow("ctrl_enter") << QVariant("ctrl_enter") << "ctrl_enter";
        QTest::newRow("other text") << QVariant("shift_enter") << "enter";
        QTest::newRow("number") << QVariant(3) << "enter";
    }

    void sendTypeFromTheStore() {
        QFETCH(QVariant, stored);
        QFETCH(QString, mode);
        Pane pane;
        if (stored.isValid())
            pane.store.setValue("chat_send_type", stored);
        auto* c = pane.open(kChatA);
        QCOMPARE(c->sendType(), mode);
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
        c->setEditMessageKey("m1");
        c->sendEvent();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(c->editMessageKey(), QString());
    }

    // Files are refused while a message is edited; text is still pasted.
    void pasteWhileEditing() {
        Pane pane;
        auto* c = pane.open(kChatA);
        QTemporaryDir files;
        QFile pdf(files.filePath("offer.PDF"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        c->checkItemsFromPasteAndDrop(*filesData({pdf.fileName()}), true);
        QCOMPARE(c->attachments()->count(), 1);
        c->setEditMessageKey("m1");
        c->checkItemsFromPasteAndDrop(*filesData({pdf.fileName()}), true);
        QCOMPARE(c->attachments()->count(), 1);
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
        pane.f.session.bus.fire(ChatLeavedEvent{*pane.f.store.getChat(kChatA)});
        QTRY_VERIFY_WITH_TIMEOUT(c->editMessageKey().isEmpty(), 1000);
        QCOMPARE(c->commentText(), QString());
        QVERIFY(!c->showFastMessages());
    }
};

QTEST_MAIN(TstDChatShowController)
#include "tst_dchat_show_controller.moc"
