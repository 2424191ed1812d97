// The quick-replies panel's controller: filtering by the composer's text, the highlight and
// its bounds, the hotkeys' lifetime, scrolling, scopes, and the outcomes of the REST calls.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "chat/ChatTestFixture.h"
#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "screens_desktop/chat/show/fast_message/FastMessageController.h"
#include "support/FakeAppHotkeys.h"
#include "support/FeedbackLog.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

// Checks the quick-replies panel together with the conversation pane it belongs to. Each test
// builds a Panel, which stores the replies, opens chat A's pane and, through open(), raises the
// panel and gets its controller. The composer's text flows from the pane into the filter, keys
// arrive through fake hotkeys, and saves and deletes go to a scripted server. Results are read
// back as the texts shown, the highlighted row, the pane's open flag and the logged toasts.
// Controllers are shared through the Registry by chat key, so it is cleared after each test.
const QString kChatA = QStringLiteral("chat-a");
const QString kChatB = QStringLiteral("chat-b");
constexpr qint64 kSite = 3;

// Builds an account-wide reply with no site id, the kind the scope tests later expect to keep type
// 0.
fire::FireFastMessage reply(qint64 key, const QString& text) {
    fire::FireFastMessage::Data data;
    data.key = key;
    data.accountId = kAccountId;
    data.type = FastMessageType::account;
    data.text = text;
    return fire::FireFastMessage(std::move(data));
}

// As the store's file lies inside dir, dir must be declared before it; it is then also removed
// after the store is destroyed.
struct Panel {
    Fixture f;
    LifeCycleController lifeCycle;
    FeedbackLog feedback;
    FakeAppHotkeys hotkeys;
    QTemporaryDir dir;
    KeyValueStore store{dir.filePath("app-store.ini")};
    DChatShowController* pane = nullptr;

    // Replies are stored in this order; the panel lists them newest (last stored) first.
    explicit Panel(const QStringList& texts = {}) {
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        for (const QString& key : {kChatA, kChatB})
            f.seed(fixtures::chat(ChatShape{
                       .key = key, .operators = QStringList{kMe}, .apiId = 31, .siteId = kSite}),
                   false);
        // Keys count up from 100 in storing order, while the list shows the newest first.
        // Panel({"a", "b"}) stores "a" as 100 and "b" as 101 and shows "b", "a", so row 0 has key
        // 101. The server routes in the save and delete tests depend on this.
        qint64 key = 100;
        for (const QString& text : texts) {
            f.store.createFastMessage(key, reply(key, text));
            ++key;
        }
        // Opened last, when the chats and replies are already in the store.
        pane = openPane(kChatA);
    }
    // Runs before the members are destroyed, so no registered controller is left pointing at a
    // dead store, hotkey fake or feedback log.
    ~Panel() { Registry::instance().clear(); }

    // The callback captures its own key by value, so each pane reports its own chat as the open
    // one and panels for A and B can exist side by side.
    DChatShowController* openPane(const QString& chatKey) {
        return DChatShowController::forChat(
            chatKey, false,
            {[chatKey] { return chatKey; },
             [] {
             }},
            {&f.store, &f.session, &lifeCycle, &feedback, f.api.get(), &f.time}, &store);
    }
    FastMessageController* open(DChatShowController* forPane = nullptr) {
        DChatShowController* p = forPane ? forPane : pane;
        // The pane is marked as showing quick replies before the controller is fetched, as happens
        // when the panel is really opened. Without an argument this is chat A's pane.
        p->openFastMessages();
        return FastMessageController::forChat(
            p, {&f.store, &f.session, &feedback, f.api.get(), &hotkeys, [](qint64) {
                    return QStringLiteral("shop.example");
                }});
    }
};

// Reads the rows left after filtering, in display order, so comparisons check both the content and
// the order.
QStringList shown(const FastMessageController& c) {
    QStringList out;
    for (const auto& r : c.fastMessages()->rows()) out << r.text();
    return out;
}

}  // namespace

// Row numbers and server paths in these tests follow from the order in which Panel stores its
// texts; changing that order or the first key breaks them.
class TstFastMessageController : public QObject {
    Q_OBJECT

private slots:
    void filterByTheInput_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("stillOpen");
        // Display order, the reverse of how the test stores them.
        const QStringList all{"hello there", "help is near", "Hello again", "bye"};
        QTest::newRow("slash alone shows all") << "/" << all << true;
        // "Hello again" is left out because case counts; the next row finds it alone with "/He".
        QTest::newRow("/he") << "/he" << QStringList{"hello there", "help is near"} << true;
        QTest::newRow("case-sensitive") << "/He" << QStringList{"Hello again"} << true;
        // Text that does not start with "/" closes the panel by the composer's own rule.
        QTest::newRow("first slash wherever it stands") << "b/y" << QStringList{"bye"} << false;
        // An empty result closes the panel only when the text has no leading slash: "/zz" leaves
        // an empty panel open, "zz" closes it.
        QTest::newRow("no match after slash keeps the panel") << "/zz" << QStringList{} << true;
        QTest::newRow("no match without slash closes") << "zz" << QStringList{} << false;
        QTest::newRow("empty input shows all") << "" << all << false;
    }

    void filterByTheInput() {
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        QFETCH(bool, stillOpen);
        // Stored oldest first: the panel shows the reverse.
        Panel p({"bye", "Hello again", "help is near", "hello there"});
        auto* c = p.open();
        QAbstractItemModelTester tester(c->fastMessages(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Moves the highlight off row 0 first, so that finding it at 0 after the filter shows a
        // real reset.
        c->moveDown();
        QCOMPARE(c->hoveredIndex(), 1);
        // Gives the composer a text different from the one under test, so that setting the input
        // is a real change. The empty input needs "x/" for this, the others an empty text.
        p.pane->setCommentText(input == u"" ? QStringLiteral("x/") : QString());
        // The text just set may have closed the panel; it is reopened so that the final check
        // depends on the input alone.
        p.pane->openFastMessages();
        p.pane->setCommentText(input);
        QCOMPARE(shown(*c), expected);
        QCOMPARE(c->hoveredIndex(), 0);
        QCOMPARE(p.pane->showFastMessages(), stillOpen);
    }

    void noRepliesAtAllNeverClosesByFilter() {
        // No texts are passed, so the chats exist but there is nothing to filter, and typing must
        // leave the list empty.
        Panel p;
        auto* c = p.open();
        QVERIFY(!c->hasReplies());
        p.pane->setCommentText("anything");
        QVERIFY(shown(*c).isEmpty());
    }

    // The highlight stays on a shown row; Enter with no row does nothing.
    void arrowBoundsAndPick() {
        Panel p({"c", "b", "a"});
        auto* c = p.open();
        QSignalSpy scrolled(c, &FastMessageController::scrollToHovered);
        // press() reports whether a hotkey took the key. Here it is taken, but at row 0 there is
        // nowhere to go, so neither the highlight nor the scroll signal changes.
        QVERIFY(p.hotkeys.press(Qt::Key_Up));
        QCOMPARE(c->hoveredIndex(), 0);
        QCOMPARE(scrolled.size(), 0);
        // Three presses on three rows: 0 to 1, 1 to 2, then held at 2. Only the two real moves ask
        // for scrolling.
        p.hotkeys.press(Qt::Key_Down);
        p.hotkeys.press(Qt::Key_Down);
        p.hotkeys.press(Qt::Key_Down);
        QCOMPARE(c->hoveredIndex(), 2);
        QCOMPARE(scrolled.size(), 2);
        p.hotkeys.press(Qt::Key_Up);
        QCOMPARE(c->hoveredIndex(), 1);

        // Picks by chat key, without a controller in hand. Row 1 of "a", "b", "c" is "b"; its text
        // goes into the composer and the panel closes.
        QVERIFY(FastMessageControllers::pick(kChatA));
        QCOMPARE(p.pane->commentText(), "b");
        QVERIFY(!p.pane->showFastMessages());

        // Nothing shown: the arrows stay at 0 and Enter picks nothing.
        p.pane->setCommentText("/zz");
        p.hotkeys.press(Qt::Key_Down);
        QCOMPARE(c->hoveredIndex(), 0);
        QVERIFY(!c->pickHovered());
        // A refused pick must leave what the operator typed untouched.
        QCOMPARE(p.pane->commentText(), "/zz");
        // Enter copes with no panel at all.
        QVERIFY(!FastMessageControllers::pick(kChatB));
    }

    void scrollTarget_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("viewport");
        QTest::addColumn<qreal>("expected");
        // Rows start every 38 units and are 37 high, so row 1 covers 38 to 75 and lies within the
        // view from 0 to 200.
        QTest::newRow("visible stays") << 1 << 0.0 << 200.0 << 0.0;
        // Row 6 starts at 228 and ends at 265; with a viewport of 200 the offset must become 65
        // for its bottom edge to show.
        QTest::newRow("below: bottom to the end") << 6 << 0.0 << 200.0 << 38.0 * 6 + 37 - 200;
        // Row 4 covers 152 to 189 and the view 25 to 225, so the offset is kept.
        QTest::newRow("exactly at the end stays") << 4 << 25.0 << 200.0 << 25.0;
        // Row 2 starts at 76, above the offset of 100, so the list scrolls back just far enough to
        // show its top.
        QTest::newRow("above: top to the start") << 2 << 100.0 << 200.0 << 76.0;
        QTest::newRow("first row from far down") << 0 << 500.0 << 200.0 << 0.0;
    }

    void scrollTarget() {
        QFETCH(int, index);
        QFETCH(qreal, offset);
        QFETCH(qreal, viewport);
        QFETCH(qreal, expected);
        // The calculation is static and needs no panel, only the row, the current offset and the
        // viewport height.
        QCOMPARE(FastMessageController::scrollOffsetFor(index, offset, viewport), expected);
    }

    // Each chat has its own panel, registered under the chat's key; closing removes exactly
    // its three hotkeys.
    void hotkeysGoneAfterClose() {
        Panel p({"a"});
        auto* a = p.open();
        QCOMPARE(a->hotkeyIds().size(), 3);
        QCOMPARE(p.hotkeys.count(), 3);
        // The second panel adds its own three hotkeys, making six, and must not replace those of
        // the first.
        auto* paneB = p.openPane(kChatB);
        auto* b = p.open(paneB);
        QVERIFY(a != b);
        QCOMPARE(FastMessageController::find(kChatA), a);
        QCOMPARE(FastMessageController::find(kChatB), b);
        QCOMPARE(p.hotkeys.count(), 6);
        // Copied before the release, because the controller behind the pointer must not be used
        // afterwards.
        const QList<QUuid> idsOfA = a->hotkeyIds();
        FastMessageControllers::release(kChatA);
        QCOMPARE(p.hotkeys.count(), 3);
        for (const QUuid& id : idsOfA) QVERIFY(!p.hotkeys.isRegistered(id));
        QCOMPARE(FastMessageController::find(kChatA), nullptr);
        FastMessageControllers::release(kChatB);
        QCOMPARE(p.hotkeys.count(), 0);
        // With both panels released nothing is left to take the key, so the press is reported as
        // unhandled.
        QVERIFY(!p.hotkeys.press(Qt::Key_Escape));
    }

    // Escape: the scope menu first, then the editor, then the panel.
    void escapeInOrder() {
        Panel p({"a"});
        auto* c = p.open();
        // The editor has to be open first, as the scope menu does not open without a reply being
        // edited.
        c->clickCreate();
        c->openScopeMenu();
        QVERIFY(c->scopeMenuOpen());
        // Each press undoes one layer only: this one closes the menu and must leave the editor
        // open.
        p.hotkeys.press(Qt::Key_Escape);
        QVERIFY(!c->scopeMenuOpen());
        QVERIFY(c->isEdit());
        p.hotkeys.press(Qt::Key_Down);  // no highlight moves while editing
        QCOMPARE(c->hoveredIndex(), 0);
        p.hotkeys.press(Qt::Key_Escape);
        QVERIFY(!c->isEdit());
        QVERIFY(p.pane->showFastMessages());
        p.hotkeys.press(Qt::Key_Escape);
        QVERIFY(!p.pane->showFastMessages());
    }

    void scopes() {
        Panel p({"a"});
        auto* c = p.open();
        // The position in this list is the number updatedType() takes: 0 for all sites, 1 for the
        // chat's site, 2 for the operator. The site's name comes from the callback given in
        // open().
        QCOMPARE(c->typeNames(),
                 (QStringList{"Сохранить для всех сайтов", "Сохранить для shop.example",
                              "Сохранить для " + p.f.session.appData()->user().nameFull()}));
        // Nothing being edited: choosing a scope does nothing, and no menu opens.
        c->openScopeMenu();
        QVERIFY(!c->scopeMenuOpen());
        c->updatedType(2);
        QCOMPARE(c->selectedFastMessageType(), "all");

        c->clickCreate();
        QCOMPARE(c->selectedTypeName(), "Сохранить для всех сайтов");
        // The site scope is told by its id: the type stays 0 and the site becomes 3. Switching to
        // the operator's scope sets type 1 and must drop that id again.
        c->updatedType(1);
        QCOMPARE(c->selectedFastMessageType(), "site");
        QCOMPARE(c->editFastMessage()->siteId(), std::optional<qint64>(kSite));
        QCOMPARE(c->editFastMessage()->type(), 0);
        c->updatedType(2);
        QCOMPARE(c->editFastMessage()->type(), 1);
        QCOMPARE(c->editFastMessage()->siteId(), std::nullopt);
        // Cancelling with the menu open has to close it as well and put the scope back to "all",
        // so the next new reply does not inherit the last choice.
        c->openScopeMenu();
        c->cancelEdit();
        QVERIFY(!c->scopeMenuOpen());
        QCOMPARE(c->selectedFastMessageType(), "all");

        // An existing reply keeps its scope.
        c->clickEdit(0);
        QVERIFY(c->editsExisting());
        c->updatedType(2);
        // For a new reply the same choice gave type 1; here the type stays at 0.
        QCOMPARE(c->editFastMessage()->type(), 0);
    }

    // As QML opens it, the panel takes the conversation's store and signed-in operator (no
    // application controller is registered here), and belongs to that chat only.
    void openedFromQmlFollowsTheConversation() {
        Panel p({"from the store"});
        p.pane->openFastMessages();
        // Only the pane is passed in, so the store and the operator have to come from it; the
        // reply's text and the operator's name below confirm that.
        FastMessageController* c = FastMessageControllers::open(p.pane);
        QVERIFY(c);
        QCOMPARE(shown(*c), QStringList{"from the store"});
        QCOMPARE(c->typeNames().value(2),
                 "Сохранить для " + p.f.session.appData()->user().nameFull());
        // Opening again for the same pane returns the existing controller and does not build a
        // second one.
        QCOMPARE(FastMessageControllers::open(p.pane), c);
        QCOMPARE(FastMessageController::find(kChatB), nullptr);
        QVERIFY(!FastMessageControllers::pick(kChatB));
    }

    void saveOutcomes_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("stillEditing");
        QTest::addColumn<QStringList>("toasts");
        // An empty list means that no toast is expected.
        const QStringList none;
        // The starting list is "b", "a". A created reply goes to the front, whereas an updated one
        // changes in its own place.
        QTest::newRow("create ok")
            << false << 201 << QStringList{"new one", "b", "a"} << false << none;
        QTest::newRow("create error") << false << 500 << QStringList{"b", "a"} << true
                                      << QStringList{"error: Error | Please try again later"};
        // Refused fields keep the editor open like a server error, but raise no toast.
        QTest::newRow("create refused fields")
            << false << 422 << QStringList{"b", "a"} << true << none;
        QTest::newRow("update ok") << true << 200 << QStringList{"new one", "a"} << false << none;
        QTest::newRow("update error") << true << 500 << QStringList{"b", "a"} << true
                                      << QStringList{"error: Error | Please try again later"};
    }

    void saveOutcomes() {
        QFETCH(bool, update);
        QFETCH(int, status);
        QFETCH(QStringList, rows);
        QFETCH(bool, stillEditing);
        QFETCH(QStringList, toasts);
        Panel p({"a", "b"});
        auto* c = p.open();
        QAbstractItemModelTester tester(c->fastMessages(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The server's answer for a new reply; with status 422 it is replaced by an object that
        // lists complaints under the field's name.
        Json created = {{"id", 555}, {"type", 0}, {"message", "new one"}};
        if (status == 422)
            created = {{"message", {"is too long"}}};
        p.f.server.on("POST", "/api/chat/client/fast_message",
                      ScriptedAnswer::json(status, created));
        // Both routes are scripted for every row, but only the one that matches the action is
        // called. The key 101 belongs to "b", the second reply stored.
        p.f.server.on("PUT", "/api/chat/client/fast_message/101",
                      ScriptedAnswer::json(status, Json::object()));
        if (update)
            c->clickEdit(0);  // "b", key 101
        else
            c->clickCreate();
        c->setEditText("new one");
        c->clickSave();
        // Must already be true here, before the event loop has run, since that is what makes the
        // second click harmless; the request count below confirms that one call went out.
        QVERIFY(c->saving());
        c->clickSave();  // a second click while saving sends nothing more
        QTRY_VERIFY_WITH_TIMEOUT(!c->saving(), 2000);
        QCOMPARE(shown(*c), rows);
        QCOMPARE(c->isEdit(), stillEditing);
        QCOMPARE(p.feedback.take(), toasts);
        QCOMPARE(p.f.server.requests().size(), 1);
        const Json body = Json::parse(p.f.server.requests().first().body.toStdString());
        QCOMPARE(QString::fromStdString(body["message"].get<std::string>()), "new one");
        // The next keystroke filters the set the panel started with again.
        p.pane->setCommentText("/");
        // After "create ok" the list was "new one", "b", "a"; the filter rebuilds it without the
        // added row.
        QCOMPARE(shown(*c), (QStringList{"b", "a"}));
    }

    void deleteOutcomes() {
        Panel p({"a", "b", "c"});
        auto* c = p.open();
        QAbstractItemModelTester tester(c->fastMessages(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Keys are 100 for "a", 101 for "b" and 102 for "c", shown as "c", "b", "a". Deleting "a"
        // is scripted to fail first, deleting "c" to succeed.
        p.f.server.on("DELETE", "/api/chat/client/fast_message/100",
                      ScriptedAnswer::json(500, Json::object()));
        p.f.server.on("DELETE", "/api/chat/client/fast_message/102",
                      ScriptedAnswer::json(200, Json::object()));
        // Two steps put the highlight on row 2, the last one, so that deleting this row leaves it
        // past the end.
        c->moveDown();
        c->moveDown();
        c->remove(2);  // "a" fails on the server: kept, toast
        // The toast marks the end of the failed call; only then does finding all three rows mean
        // that the reply was kept.
        QTRY_COMPARE_WITH_TIMEOUT(p.feedback.log.size(), 1, 2000);
        QCOMPARE(p.feedback.take(),
                 QStringList{"error: Could not load the data | Please try again later"});
        QCOMPARE(shown(*c), (QStringList{"c", "b", "a"}));
        // The last row highlighted and deleted: the highlight moves back onto the list.
        p.f.server.on("DELETE", "/api/chat/client/fast_message/100",
                      ScriptedAnswer::json(200, Json::object()));
        c->remove(2);
        QTRY_COMPARE_WITH_TIMEOUT(shown(*c), (QStringList{"c", "b"}), 2000);
        // Two rows remain, so index 2 no longer exists and the highlight falls back to 1.
        QCOMPARE(c->hoveredIndex(), 1);
        c->remove(0);
        QTRY_COMPARE_WITH_TIMEOUT(shown(*c), QStringList{"b"}, 2000);
        // With a single row left the highlight has to drop from 1 to 0, although the row deleted
        // was above it.
        QCOMPARE(c->hoveredIndex(), 0);
    }
};

QTEST_MAIN(TstFastMessageController)
#include "tst_fast_message_controller.moc"
