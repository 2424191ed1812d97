// The chat info panel's controller: the title buttons by the operator's and the visitor's
// state, the channel line, the visitor card lines, the block action's outcomes, the chat link
// and the send-to-CRM dialog's controller belonging to one dialog.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "chat/ChatTestFixture.h"
#include "core/controllers/LifeCycleController.h"
#include "core/language/LocaleKeys.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "domains/chat/controllers/ChatController.h"
#include "screens_desktop/chat/info/DChatInfoController.h"
#include "screens_desktop/chat/info/SendCrmModalController.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "support/FeedbackLog.h"
#include "support/TaskProbe.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

// Every test here works on this one key, so whatever a test leaves in the process-wide registry
// under it would be found by the next; see the destructor of Info.
const QString kChat = QStringLiteral("chat-1");

// Builds the chat as the API would describe it. The entries of `extra` are laid over the defaults,
// so a test can add a field such as "link" or replace one such as "id" by naming only that.
api::Chat chatInfo(const Json& extra) {
    Json json = {{"id", 31},        {"key", "chat-1"}, {"site_id", 3}, {"chat_widget_id", 7},
                 {"visitor_id", 5}, {"visit_id", 9}};
    for (const auto& [k, v] : extra.items()) json[k] = v;
    return api::Chat::fromJson(json);
}

// Same overlay for the visit. The empty "custom_params" is what lets visitorCardLines expect no
// visit parameters.
api::Visit visitOf(const Json& extra) {
    Json json = {{"id", 9}, {"blocked_ip", 0}, {"custom_params", Json::array()}};
    for (const auto& [k, v] : extra.items()) json[k] = v;
    return api::Visit::fromJson(json);
}

// Holds everything a panel points to. The controllers get raw pointers to the store, session,
// feedback and API, so a test declares its Info before the controllers it makes, and they are
// destroyed first.
struct Info {
    Fixture f;
    FeedbackLog feedback;
    // Read through the lambda in make() on every query rather than copied, so changing it after a
    // controller exists changes what showCrm() answers.
    bool crmEnabled = true;

    // The body runs before the members are destroyed, so the registry is emptied while the store
    // and the session its controllers point to still exist.
    ~Info() { Registry::instance().clear(); }

    // Makes a started controller outside the registry, owned by the test. Passing history mode
    // together with the chat and the visit gives a panel with nothing to load, which lets a test
    // check its lines without waiting.
    std::unique_ptr<DChatInfoController> make(bool historyMode = false,
                                              std::optional<api::Chat> info = std::nullopt,
                                              std::optional<api::Visit> visit = std::nullopt) {
        DChatInfoController::Dependencies deps;
        deps.info = {&f.store, &f.session, &feedback, f.api.get(), [this](qint64) {
                         return crmEnabled;
                     }};
        deps.time = &f.time;
        auto c = std::make_unique<DChatInfoController>(kChat, historyMode, deps, info, visit);
        // The controller is built directly rather than through forChat, so it has to be started by
        // hand.
        c->onInit();
        return c;
    }
};

}  // namespace

class TstDChatInfoController : public QObject {
    Q_OBJECT

private slots:
    // What the rows pin down: leaving and inviting follow "joined"; closing is offered to an
    // operator in the chat, or to anyone once the visitor is not online; "done" depends only on
    // whether the chat is already marked as needing no answer.
    void titleButtons_data() {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("visitorStored");
        QTest::addColumn<bool>("visitorOnline");
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("invite");
        QTest::newRow("joined, online")
            << true << true << true << false << true << true << true << true;
        QTest::newRow("not joined, online")
            << false << true << true << false << false << false << true << false;
        // The visitor being away is the only difference from the row above, and it alone turns
        // closing on.
        QTest::newRow("not joined, offline")
            << false << true << false << false << false << true << true << false;
        // A visitor unknown to the store counts as one who is not online, so closing is offered
        // here too.
        QTest::newRow("not joined, visitor not stored")
            << false << false << false << false << false << true << true << false;
        // Same as the first row except for the mark, so only "done" may differ.
        QTest::newRow("no answer already")
            << true << true << true << true << true << true << false << true;
    }

    void titleButtons() {
        QFETCH(bool, joined);
        QFETCH(bool, visitorStored);
        QFETCH(bool, visitorOnline);
        QFETCH(bool, noAnswer);
        QFETCH(bool, leave);
        QFETCH(bool, close);
        QFETCH(bool, done);
        QFETCH(bool, invite);
        Info i;
        // Without me the chat still has an operator, "op-x", so "not joined" means somebody else's
        // chat and not one without operators.
        auto chat = fixtures::chat(
            ChatShape{.key = kChat, .operators = joined ? QStringList{kMe} : QStringList{"op-x"}});
        auto data = chat.data();
        data.noAnswerRequired = noAnswer;
        // seed() stores the visitor along with the chat; seedChat() stores the chat alone, which
        // is the "visitor not stored" case.
        if (visitorStored)
            i.f.seed(fire::FireChat(data), visitorOnline);
        else
            i.f.store.seedChat(fire::FireChat(data));
        // A colleague of the widget who is not in the chat.
        i.f.store.seedUser(fixtures::user(fixtures::kColleague, true, UserRole::operator_));
        // The colleague has to be both a stored user and listed as serving the widget to be
        // somebody to invite. She is there in every row, so an empty list in the "not joined" rows
        // comes from not being in the chat and not from a lack of people.
        i.f.store.createUserKey(fixtures::kWidget, fixtures::serving({kMe, fixtures::kColleague}));
        auto c = i.make();
        QCOMPARE(c->leaveEnabled(), leave);
        QCOMPARE(c->closeEnabled(), close);
        QCOMPARE(c->doneEnabled(), done);
        QCOMPARE(!c->inviteNames().isEmpty(), invite);
    }

    // Beside a conversation the panel works on the conversation's store and signed-in state
    // (no application controller is registered here), one panel per chat key until the last
    // page showing it goes.
    void besideAConversationTakesItsStoreAndSession() {
        Info i;
        i.f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}}));
        LifeCycleController lifeCycle;
        QTemporaryDir dir;
        KeyValueStore settings(dir.filePath("app-store.ini"));
        DChatShowController* pane = DChatShowController::forChat(
            kChat, false,
            {[] { return kChat; },
             [] {
             }},
            {&i.f.store, &i.f.session, &lifeCycle, &i.feedback, i.f.api.get(), &i.f.time},
            &settings);
        // The panel is built from the pane alone. Each call also counts as one more page showing
        // it, so the two calls below need two releases.
        DChatInfoController* c = DChatInfoControllers::forConversation(pane);
        QVERIFY(c);
        QCOMPARE(c->store(), &i.f.store);
        QVERIFY(!c->historyMode());
        QVERIFY(c->hasVisitor());
        QVERIFY(c->leaveEnabled());  // the conversation's operator is in the chat
        // A second page of the same chat (built before the first page is deleted) shares it;
        // the first page going leaves it to the second.
        QCOMPARE(DChatInfoControllers::forConversation(pane), c);
        QCOMPARE(Registry::instance().find<DChatInfoController>(kChat), c);
        // A guarded pointer, so that the deletion can be observed without touching a deleted
        // object.
        QPointer<DChatInfoController> released = c;
        DChatInfoControllers::releasePanel(c);
        QCOMPARE(Registry::instance().find<DChatInfoController>(kChat), c);
        DChatInfoControllers::releasePanel(c);
        QCOMPARE(Registry::instance().find<DChatInfoController>(kChat), nullptr);
        // The panel leaves the registry at once, but the object itself may go a little later
        // through the event loop, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(released.isNull(), 2000);
        // A page without a conversation gets no panel, and giving back that null is accepted as
        // well.
        QCOMPARE(DChatInfoControllers::forConversation(nullptr), nullptr);
        DChatInfoControllers::releasePanel(nullptr);

        // The chat closed (its controllers removed) while a page still showed the panel, and the
        // chat opened again: the old page going leaves the new panel alone.
        QPointer<DChatInfoController> old = DChatInfoControllers::forConversation(pane);
        // Takes the panel out although a page still counts on it, as happens when the chat's
        // controllers are removed.
        Registry::instance().remove<DChatInfoController>(kChat, true);
        DChatInfoController* renewed = DChatInfoControllers::forConversation(pane);
        QVERIFY(renewed != old.data());
        // The guarded pointer gives either the old panel or null if it is already deleted. In both
        // cases the release must not be counted against the new panel, which has the same key; if
        // releases went by key alone, the lookup below would find nothing.
        DChatInfoControllers::releasePanel(old);
        QCOMPARE(Registry::instance().find<DChatInfoController>(kChat), renewed);
        DChatInfoControllers::releasePanel(renewed);
        QCOMPARE(Registry::instance().find<DChatInfoController>(kChat), nullptr);
    }

    // The archived-chat view's panel: its own store and the information it was handed, no
    // loading from the API, no online dots; the CRM and block actions stay.
    void historyModeOnTheArchivedChatsStore() {
        // The visitor and the colleague are both seeded as online, so the missing dots below come
        // from history mode and not from the data.
        Info i;
        auto chat = fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}});
        i.f.seed(chat, true);
        i.f.store.seedUser(fixtures::user(fixtures::kColleague, true, UserRole::operator_));
        DChatInfoController::Dependencies deps;
        deps.info = {&i.f.store, &i.f.session, &i.feedback, i.f.api.get(), [](qint64) {
                         return true;
                     }};
        deps.time = &i.f.time;
        // Goes through forChat, which keeps the panel under the chat's key, so the test pairs it
        // with release() at the end.
        DChatInfoController* c = DChatInfoController::forChat(
            kChat, true, deps, chatInfo(Json{{"link", "https://l/9"}}), visitOf(Json::object()));
        QVERIFY(c->historyMode());
        QVERIFY(!c->loading());
        QVERIFY(c->hasVisit());
        QCOMPARE(c->chatLink(), "https://l/9");
        QVERIFY(!c->visitorOnline());
        for (const QVariant& row : c->operators()) QVERIFY(!row.toMap().value("online").toBool());
        QVERIFY(c->showCrm());
        // Checked last, so it covers both the start and all the getters called above: none of them
        // may have sent a request.
        QCOMPARE(i.f.server.requests().size(), 0);
        DChatInfoController::release(kChat);
    }

    // The line is the channel's title, followed by ": " and a name if there is one. For wazzup the
    // name comes from the channel that "target_id" points to, provided the integration data is
    // there.
    void channelLine_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown type") << QByteArray(R"({"chat_integration_type":"fax"})") << "";
        QTest::newRow("known with name")
            << QByteArray(R"({"chat_integration_type":"telegram","chat_integration_name":"@shop"})")
            << "Telegram: @shop";
        QTest::newRow("known without name")
            << QByteArray(R"({"chat_integration_type":"telegram"})") << "Telegram";
        // Target "9" is not among the channels, which hold only "1". The "not connected" text is
        // shown even though the chat has an integration name, "x", that could have been used.
        QTest::newRow("wazzup target missing")
            << QByteArray(
                   R"({"chat_integration_type":"wazzup","chat_integration_name":"x","target_id":"9","integration_data":{"channels":{"1":{"target_name":"Main"}}}})")
            << "Wazzup: Канал не подключен";
        QTest::newRow("wazzup target found")
            << QByteArray(
                   R"({"chat_integration_type":"wazzup","target_id":"1","integration_data":{"channels":{"1":{"target_name":"Main"}}}})")
            << "Wazzup: Main";
        // With no integration data there is no channel to look up, so wazzup falls back to the
        // integration name like the other channels.
        QTest::newRow("wazzup without data keeps the name")
            << QByteArray(R"({"chat_integration_type":"wazzup","chat_integration_name":"n"})")
            << "Wazzup: n";
    }

    // channelLineOf is a static function of the chat alone, so no store or controller is set up.
    void channelLine() {
        QFETCH(QByteArray, info);
        QFETCH(QString, line);
        QCOMPARE(DChatInfoController::channelLineOf(chatInfo(Json::parse(info.toStdString()))),
                 line);
    }

    void visitorCardLines() {
        Info i;
        auto chat = fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}});
        auto data = chat.data();
        // Three messages take the plural form held in messagesTwo, which the subtitle check below
        // relies on.
        data.messagesCount = 3;
        // The block mark on the chat takes the place of the visitor's activity in the activity
        // line.
        data.visitorBlocked = true;
        i.f.seed(fire::FireChat(data));
        auto c = i.make(true, chatInfo(Json{{"link", "https://site/chat/1"}}),
                        visitOf(Json{{"phone", "89161234567"},
                                     {"email", ""},
                                     {"referrer", "https://ref.example/a%20b"},
                                     {"referrer_host", "ref.example"},
                                     {"last_url", "https://shop.example/p?q=%D0%B0"},
                                     {"facebook_url", "https://fb/x"},
                                     {"vkontakte_url", "https://vk/x"}}));
        QVERIFY(!c->loading());
        QCOMPARE(c->title(), "Chat #1");
        QVERIFY(c->subtitle().endsWith(" 3 " + LocaleKeys::messagesTwo()));
        QCOMPARE(c->activityLine(), LocaleKeys::blocked());
        QVERIFY(c->activityBlocked());
        QVERIFY(!c->visitorOnline());  // history mode: no online dots
        // Eleven digits starting with 8 are shown in the +7 form: 89161234567 loses the 8 and the
        // other ten are grouped 3-3-2-2, giving +7(916)123-45-67.
        QCOMPARE(c->phoneLine(), "+7(916)123-45-67");
        QCOMPARE(c->emailLine(), QString());
        QCOMPARE(c->sourceHost(), "ref.example");
        // Both addresses keep their percent-encoding: "%20" here and "%D0%B0" below must come back
        // as received, since decoding them would change the link that is opened.
        QCOMPARE(c->sourceUrl(), "https://ref.example/a%20b");
        QCOMPARE(c->pageUrl(), "https://shop.example/p?q=%D0%B0");
        QCOMPARE(c->socialUrl(), QString());  // not a messenger visitor
        QCOMPARE(c->chatLink(), "https://site/chat/1");
        QVERIFY(c->visitParams().isEmpty());

        // A referrer without a host gives no source line.
        auto noHost = i.make(true, chatInfo(Json::object()),
                             visitOf(Json{{"referrer", "https://r"}, {"referrer_host", ""}}));
        QCOMPARE(noHost->sourceHost(), QString());
    }

    // The log holds all the feedback in order, so the rows also fix that the loader closes before
    // the toast appears.
    void blockOutcomes_data() {
        QTest::addColumn<int>("status");  // 0: no answer at all
        QTest::addColumn<QStringList>("log");
        QTest::newRow("blocked") << 200
                                 << QStringList{"loader open", "loader closed",
                                                "success: Blocking | The visitor has been blocked"};
        QTest::newRow("refused") << 500
                                 << QStringList{"loader open", "loader closed",
                                                "error: Error | Please try again later"};
        // When the service can't be reached the block action adds no toast of its own; the loader
        // just closes.
        QTest::newRow("no answer") << 0 << QStringList{"loader open", "loader closed"};
    }

    void blockOutcomes() {
        QFETCH(int, status);
        QFETCH(QStringList, log);
        Info i;
        i.f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}}));
        // A status of 0 can't be served, so it is raised to 200. That answer is not used in the
        // "no answer" row, whose controller talks to the refusing provider instead.
        i.f.server.on("POST", "/api/chat/client/visitor/block_ip",
                      ScriptedAnswer::json(std::max(status, 200), Json::object()));
        // Declared before the controller, which keeps a pointer to it, so it is destroyed after
        // it.
        ApiProvider refusing(FakeHttpServer::refusingUrl());
        DChatInfoController::Dependencies deps;
        deps.info = {&i.f.store, &i.f.session, &i.feedback, status == 0 ? &refusing : i.f.api.get(),
                     [](qint64) {
                         return false;
                     }};
        deps.time = &i.f.time;
        DChatInfoController c(kChat, false, deps);
        c.onInit();
        auto done = probe(c.blockVisitorByIp());
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 10000));
        // Both failures are dealt with inside the action and shown as feedback; the task itself
        // must finish without an error.
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QStringList seen = i.feedback.take();
        // This panel is a live one and starts loading in onInit, where the server has no scripted
        // answer for it. The message about loading says nothing about blocking and is dropped
        // before the comparison, however often it came.
        seen.removeAll("snackbar: Could not load the data | Please try again later");
        QCOMPARE(seen, log);
        QCOMPARE(i.feedback.openLoaders, 0);
    }

    void chatLinkCopiedOnlyWhenThere() {
        Info i;
        i.f.seed(fixtures::chat(ChatShape{.key = kChat}));
        auto none = i.make(true, chatInfo(Json::object()), visitOf(Json::object()));
        // A known text, so that a copy that should not happen, even of an empty string, would
        // show.
        QGuiApplication::clipboard()->setText("before");
        none->copyChatLink({1, 2});
        QCOMPARE(QGuiApplication::clipboard()->text(), "before");
        // Without a link there is no confirmation either, as nothing was copied.
        QVERIFY(i.feedback.take().isEmpty());
        auto with = i.make(true, chatInfo(Json{{"link", "https://l/1"}}), visitOf(Json::object()));
        with->copyChatLink({1, 2});
        QCOMPARE(QGuiApplication::clipboard()->text(), "https://l/1");
        QCOMPARE(i.feedback.take(), QStringList{"popover: Link copied"});
    }

    // Each opening has a controller of its own; closing (any way) takes it away.
    void crmControllerBelongsToOneDialog() {
        Info i;
        i.f.seed(fixtures::chat(ChatShape{.key = kChat}));
        auto c = i.make(true, chatInfo(Json::object()), visitOf(Json{{"phone", "123456"}}));
        QVERIFY(c->showCrm());
        // A guarded pointer again: the test has to see the first dialog's controller deleted after
        // closing.
        QPointer<SendCrmModalController> first = c->openCrm();
        // The phone is filled in asynchronously after opening, so the test waits for it. Typing
        // only afterwards keeps the late prefill out of the way.
        QTRY_COMPARE_WITH_TIMEOUT(first->phone(), "123456", 2000);
        // Leaves a trace in the first controller. If the second opening reused it, this comment
        // would show up there.
        first->setComment("typed");
        c->closeCrm();
        // The panel forgets the controller immediately, while the object may live on until the
        // event loop deletes it.
        QCOMPARE(c->crmController(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 2000);
        SendCrmModalController* second = c->openCrm();
        QCOMPARE(second->comment(), QString());
        // Flips the switch under a living panel, which must ask again and not remember the first
        // answer.
        i.crmEnabled = false;
        QVERIFY(!c->showCrm());
    }
};

// The clipboard belongs to QGuiApplication, so this test needs the main that creates a GUI
// application and not the guiless one.
QTEST_MAIN(TstDChatInfoController)
#include "tst_dchat_info_controller.moc"
