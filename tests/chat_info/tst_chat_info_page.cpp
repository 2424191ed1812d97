// Drawn offscreen: the conversation pane with the chat info panel at its right and the
// quick-replies panel that "/" opens over its message area; the chat info panel of a live chat
// with its invite menu, and of an archived chat without the chat actions.
#include <algorithm>
#include <utility>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "chat/ChatTestFixture.h"
#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "screens_desktop/chat/info/DChatInfoController.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "screens_desktop/chat/show/fast_message/FastMessageController.h"
#include "support/FeedbackLog.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

const QString kChat = QStringLiteral("chat-a");
// Sent in the scripted answer and expected back unchanged from the panel's controller.
const char* const kLink = "https://example.org/c/31";

fire::FireFastMessage reply(qint64 key, const QString& text) {
    fire::FireFastMessage::Data data;
    data.key = key;
    data.accountId = kAccountId;
    data.type = FastMessageType::account;
    data.text = text;
    return fire::FireFastMessage(std::move(data));
}

// Depth-first search by object name through the visual children, starting with the given item
// itself. The first match wins, and null means no such item exists at the moment. The starting
// item must not be null, so a page has to be loaded before this is used.
QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

// The surroundings of one page under test. Members are destroyed in reverse order, so the window
// goes first, while the store, session and settings its page uses still exist. The directory
// stands before the settings because their path is taken from it.
struct View {
    Fixture f;
    LifeCycleController lifeCycle;
    FeedbackLog feedback;
    QTemporaryDir dir;
    KeyValueStore settings{dir.filePath("app-store.ini")};
    QQuickView view;

    View() {
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        // The API id 31 ties this chat to the scripted answer below, whose path ends in the same
        // number.
        f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}, .apiId = 31}));
        f.server.on("GET", "/api/chat/client/info/31",
                    ScriptedAnswer::json(200, Json{{"chat_info",
                                                    {{"id", 31},
                                                     {"key", "chat-a"},
                                                     {"site_id", 3},
                                                     {"chat_widget_id", 7},
                                                     {"visitor_id", 5},
                                                     {"visit_id", 9},
                                                     {"link", kLink}}},
                                                   {"visit",
                                                    {{"id", 9},
                                                     {"blocked_ip", 0},
                                                     {"ip_place", "Riga"},
                                                     {"visit_ip", "10.0.0.9"},
                                                     {"custom_params", Json::array()}}}}));
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root item takes the window's 1200 by 700, which the position checks in the tests
        // rely on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1200, 700);
    }
    // The registry is shared by the whole process and every test uses the same chat key, so
    // entries left behind would be found by the next test. This body runs before the members are
    // destroyed.
    ~View() { Registry::instance().clear(); }

    // Initial properties are applied while the root item is created, so they have to be set before
    // the source. A failed check in here returns from this method and marks the test failed, but
    // the calling test goes on.
    void show(const char* page, const QVariantMap& properties) {
        view.setInitialProperties(properties);
        view.setSource(QUrl(QStringLiteral("qrc:/Parlora/%1.qml").arg(QLatin1String(page))));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QQuickItem* item(const char* name) const {
        return find(view.rootObject(), QString::fromLatin1(name));
    }
    // False for an item that does not exist yet, so it can be polled while a page is still
    // building. Visibility includes the parents', and an item laid out with no width or height
    // does not count as shown.
    bool shown(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible() && found->width() > 0 && found->height() > 0;
    }
};

}  // namespace

class TstChatInfoPage : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function. Qt drops the warning patterns when a test function ends, so
    // they are set again here.
    void init() {
        // A panel that QML cannot build shows up only as a warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot instantiate|qrc:/Parlora")));
    }

    // Follows one conversation page from opening to removal: the info panel beside it, the quick
    // replies opened and closed over it, then the end of the panel's controller. The steps build
    // on each other, so their order matters.
    void besideTheConversationAndQuickRepliesOverIt() {
        View v;
        v.f.store.seedUser(fixtures::user(fixtures::kColleague, true, UserRole::operator_));
        v.f.store.createUserKey(fixtures::kWidget, fixtures::serving({kMe, fixtures::kColleague}));
        v.f.store.createFastMessage(1, reply(1, "first reply"));
        v.f.store.createFastMessage(2, reply(2, "second reply"));
        auto* conversation = DChatShowController::forChat(
            kChat, false,
            {[] { return kChat; },
             [] {
             }},
            {&v.f.store, &v.f.session, &v.lifeCycle, &v.feedback, v.f.api.get(), &v.f.time},
            &v.settings);
        // Keeps the QML engine from deleting the controller, which the test goes on using through
        // its plain pointer.
        QQmlEngine::setObjectOwnership(conversation, QQmlEngine::CppOwnership);
        v.show("DChatShowPage", {{"controller", QVariant::fromValue(conversation)}});
        QTRY_VERIFY(!conversation->loading());

        // The panel at the right edge, its information asked for as it opened.
        QTRY_VERIFY(v.shown("chatInfoPage"));
        QQuickItem* info = v.item("chatInfoPage");
        // In the 1200 wide root, a 400 wide panel has to start at x = 800. Since x() is relative
        // to the parent, the sum also needs that parent to start at the root's left edge.
        QCOMPARE(info->x() + info->width(), v.view.rootObject()->width());
        QCOMPARE(info->width(), 400.0);
        // The test never creates this controller: the page's opening has to register it under the
        // chat key, and the page must show that same object.
        auto* panel = Registry::instance().find<DChatInfoController>(kChat);
        QVERIFY(panel);
        QCOMPARE(info->property("infoController").value<DChatInfoController*>(), panel);
        // The comparisons that follow do not poll, so the scripted answer must have been taken in
        // by the time this wait ends.
        QTRY_VERIFY(v.shown("leaveButton"));
        QCOMPARE(panel->chatLink(), QString::fromLatin1(kLink));
        QCOMPARE(panel->ipPlace(), QStringLiteral("Riga"));
        // Exactly one request: opening the conversation and its panel together must not fetch the
        // information twice.
        QCOMPARE(std::count_if(v.f.server.requests().begin(), v.f.server.requests().end(),
                               [](const auto& r) { return r.path == "/api/chat/client/info/31"; }),
                 1);

        // The quick-replies panel must not exist at all before "/" is typed, rather than being
        // there and hidden.
        QVERIFY(!v.item("fastMessagePanel"));
        conversation->setCommentText(QStringLiteral("/"));
        QVERIFY(conversation->showFastMessages());
        QTRY_VERIFY(v.shown("fastMessagePanel"));
        // Polled, since the list may fill after its panel appears. The two rows are the replies
        // stored above.
        QTRY_COMPARE(v.item("fastMessageList")->property("count").toInt(), 2);
        QVERIFY(FastMessageController::find(kChat));
        // The quick replies sit over the message area, left of the info panel.
        QVERIFY(v.item("fastMessagePanel")->mapToScene({}).x() +
                    v.item("fastMessagePanel")->width() <=
                info->mapToScene({}).x());
        // Closing has to remove both the item and its registered controller. Either may go a
        // little later, hence the polling.
        conversation->closeFastMessages();
        QTRY_VERIFY(!v.item("fastMessagePanel"));
        QTRY_VERIFY(!FastMessageController::find(kChat));

        // The pane goes: its panel goes with it.
        QPointer<DChatInfoController> gone = panel;
        // An empty source destroys the root item. The guarded pointer turns null by itself when
        // the controller is deleted, so it can be checked afterwards, while the plain pointer must
        // not be used again.
        v.view.setSource({});
        QTRY_VERIFY(gone.isNull());
        QVERIFY(!Registry::instance().find<DChatInfoController>(kChat));
    }

    // The live panel on the conversation's store: the chat actions, and the invite menu.
    void liveInfoPanelAndItsInviteMenu() {
        View v;
        v.f.store.seedUser(fixtures::user(fixtures::kColleague, true, UserRole::operator_));
        // Both operators serve the widget, but the seeded chat has only kMe as its operator, which
        // leaves the colleague as the one to invite.
        v.f.store.createUserKey(fixtures::kWidget, fixtures::serving({kMe, fixtures::kColleague}));
        auto* conversation = DChatShowController::forChat(
            kChat, false,
            {[] { return kChat; },
             [] {
             }},
            {&v.f.store, &v.f.session, &v.lifeCycle, &v.feedback, v.f.api.get(), &v.f.time},
            &v.settings);
        // The panel's controller comes from the conversation's, though the conversation page
        // itself is not loaded here: the info page alone is the root item.
        DChatInfoController* controller = DChatInfoControllers::forConversation(conversation);
        v.show("DChatInfoPage", {{"infoController", QVariant::fromValue(controller)}});
        QTRY_VERIFY(v.shown("chatInfoPage"));
        QTRY_VERIFY(v.shown("leaveButton"));
        // The invite menu lists the colleague of the widget who is not in the chat.
        QTRY_VERIFY(v.shown("inviteButton"));
        QQuickItem* invite = v.item("inviteButton");
        // Where the panel's layout has put it once the loaded information is laid out.
        QPointF settled(-1, -1);
        // Passes once two polls in a row see the same position, since exchange returns the
        // previous one while storing the current one. For a button at (20, 300), the first poll
        // compares (-1, -1) with it and fails, and the second matches. Without this wait the click
        // could land where the button used to be.
        QTRY_VERIFY(std::exchange(settled, invite->mapToScene({})) == invite->mapToScene({}));
        const QPoint centre =
            invite->mapToScene(QPointF(invite->width() / 2, invite->height() / 2)).toPoint();
        // As the operator does it: the pointer comes to the button (its tooltip shows), then
        // clicks.
        QTest::mouseMove(&v.view, centre);
        QTRY_VERIFY(invite->property("hovered").toBool());
        QTest::mouseClick(&v.view, Qt::LeftButton, {}, centre);
        QObject* menu = nullptr;
        // The assignment sits inside the polled condition, so the lookup repeats until the menu
        // exists. It searches QObject children, unlike find(), which follows visual children.
        QTRY_VERIFY((menu = v.view.contentItem()->findChild<QObject*>("contextMenuList")));
        QTRY_VERIFY(menu->property("visible").toBool());
        QCOMPARE(menu->property("labels").toStringList(),
                 QStringList{v.f.store.getUser(fixtures::kColleague)->getUserName()});
    }

    // The chat and visit are handed to the controller as ready objects, with the ids 31 and 9 that
    // the scripted answer also uses.
    void archivedChatWithoutChatActions() {
        View v;
        DChatInfoController::Dependencies deps;
        deps.info = {&v.f.store, &v.f.session, &v.feedback, v.f.api.get(), [](qint64) {
                         return true;
                     }};
        deps.time = &v.f.time;
        auto* controller = DChatInfoController::forChat(
            kChat, true, deps,
            api::Chat::fromJson(Json{{"id", 31},
                                     {"key", "chat-a"},
                                     {"site_id", 3},
                                     {"chat_widget_id", 7},
                                     {"visitor_id", 5},
                                     {"visit_id", 9}}),
            api::Visit::fromJson(
                Json{{"id", 9}, {"blocked_ip", 0}, {"custom_params", Json::array()}}));
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
        v.show("DChatInfoPage", {{"infoController", QVariant::fromValue(controller)}});
        QTRY_VERIFY(v.shown("chatInfoPage"));
        // Existence is checked first, so a missing or renamed button fails here instead of passing
        // as hidden.
        QVERIFY(v.item("leaveButton"));
        QVERIFY(!v.item("leaveButton")->isVisible());
    }
};

// These tests open a real QQuickView, so they need the full GUI application rather than the
// guiless main.
QTEST_MAIN(TstChatInfoPage)
#include "tst_chat_info_page.moc"
