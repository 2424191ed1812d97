/*
 * Checks a chat information controller: where it takes the chat, visitor and visit data from, when
 * it asks the REST server and which store's events it obeys. A test builds a Fixture, scripts an
 * answer where one is needed and constructs TestInfo on a chat key. History mode and given
 * information are set before start(), because start() decides by them whether to load. Store
 * changes arrive as queued events, so Fixture::deliver() must run before their effect is read;
 * HTTP answers are awaited through loading().
 */
#include <QSignalSpy>
#include <QTest>

#include "ChatTestFixture.h"
#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "domains/chat/controllers/ChatBaseInfoController.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "support/FeedbackLog.h"
#include "support/TaskProbe.h"

using namespace chat_test;
using fixtures::ChatShape;

namespace {

const QString kChat = QStringLiteral("chat-1");

// Republishes two setters of the base so that a test can prepare the controller before start() the
// way a subclass would.
class TestInfo final : public ChatBaseInfoController {
public:
    TestInfo(const QString& chatKey, const ChatInfoDependencies& dependencies)
        : ChatBaseInfoController(chatKey, dependencies) {}
    using ChatBaseInfoController::setChatInfo;
    using ChatBaseInfoController::setHistoryMode;
};

// Chat id 31 matches the apiId of the seeded chats and the last part of the scripted path. The
// promo is a JSON number, while the parameter list must show it as text, roistat_promo=42.
const QByteArray kInfoAnswer = R"({
    "chat_info": {"id": 31, "key": "chat-1", "site_id": 3, "chat_widget_id": 7, "visitor_id": 5,
                  "visit_id": 9},
    "visit": {"id": 9, "blocked_ip": 0, "utm_source": "mail", "roistat_promo": 42,
              "custom_params": [{"param": "plan", "value": "pro"}]}})";

api::Visit visit(const QByteArray& json) {
    return api::Visit::fromJson(Json::parse(json.toStdString()));
}

// Flattens the list to param=value strings in its own order, so one QCOMPARE checks names, values
// and sequence. A missing name or value shows as "-".
QStringList paramsOf(const QList<api::VisitCustomParam>& params) {
    QStringList out;
    for (const auto& p : params) out << p.param().value_or("-") + '=' + p.value().value_or("-");
    return out;
}

}  // namespace

class TstChatBaseInfoController : public QObject {
    Q_OBJECT

private slots:
    void visitParametersInTheirOrder_data() {
        QTest::addColumn<QByteArray>("visit");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("only utm_content")
            << QByteArray(R"({"id":1,"blocked_ip":0,"custom_params":[],"utm_content":"banner"})")
            << QStringList{"utm_content=banner"};
        QTest::newRow("campaign before content")
            << QByteArray(
                   R"({"id":1,"blocked_ip":0,"custom_params":[],"utm_content":"banner","utm_campaign":"spring"})")
            << QStringList{"utm_campaign=spring", "utm_content=banner"};
        QTest::newRow("promo as text")
            << QByteArray(R"({"id":1,"blocked_ip":0,"custom_params":[],"roistat_promo":42})")
            << QStringList{"roistat_promo=42"};
        QTest::newRow("custom only")
            << QByteArray(
                   R"({"id":1,"blocked_ip":0,"custom_params":[{"param":"a","value":"1"},{"param":"b","value":"2"}]})")
            << QStringList{"a=1", "b=2"};
        // The fields come scrambled; the list must still give campaign, content, medium, source
        // and term, then the promo, then the custom parameters, whatever their place in the JSON.
        QTest::newRow("all, custom last")
            << QByteArray(
                   R"({"id":1,"blocked_ip":0,"utm_term":"t","utm_source":"s","utm_medium":"m",
                "roistat_promo":7,"utm_campaign":"c","utm_content":"x","custom_params":[{"param":"z","value":"9"}]})")
            << QStringList{"utm_campaign=c", "utm_content=x",   "utm_medium=m", "utm_source=s",
                           "utm_term=t",     "roistat_promo=7", "z=9"};
    }

    void visitParametersInTheirOrder() {
        QFETCH(QByteArray, visit);
        QFETCH(QStringList, params);
        Fixture f;
        TestInfo info(kChat, {&f.store, &f.session, nullptr, f.api.get(), {}});
        QCOMPARE(paramsOf(info.getVisitParams()), QStringList());
        // The leading :: is needed because QFETCH declared a local variable visit that hides the
        // helper function.
        info.setChatInfo(std::nullopt, ::visit(visit));
        QCOMPARE(paramsOf(info.getVisitParams()), params);
    }

    void liveStartLoadsTheChatsInformation() {
        Fixture f;
        FeedbackLog feedback;
        f.seed(fixtures::chat(ChatShape{.key = kChat, .apiId = 31}));
        f.server.on("GET", "/api/chat/client/info/31",
                    ScriptedAnswer::json(200, Json::parse(kInfoAnswer.constData())));
        TestInfo info(kChat, {&f.store, &f.session, &feedback, f.api.get(), {}});
        info.start();
        // The chat and the visitor come from the store during start() itself. The information is
        // still on its way, because the HTTP answer cannot be handled before the event loop runs.
        QCOMPARE(info.chat()->key(), std::optional<QString>(kChat));
        QCOMPARE(info.visitorUser()->key(), std::optional<QString>("visitor-1"));
        QVERIFY(info.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!info.loading(), 5000);
        QVERIFY(info.hasVisit());
        QCOMPARE(info.chatInfo()->id(), 31ll);
        QCOMPARE(paramsOf(info.getVisitParams()),
                 (QStringList{"utm_source=mail", "roistat_promo=42", "plan=pro"}));
        QCOMPARE(feedback.take(), QStringList());
    }

    void loadFailuresEndTheLoading_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("feedback");
        // Three outcomes, three reports: an error status gives a snackbar, a body that cannot be
        // read as the information gives an error, and an unanswered request gives nothing from
        // this controller. In each case loading must end without a visit.
        QTest::newRow("error answer")
            << 500 << QByteArray("{}")
            << QStringList{"snackbar: Could not load the data | Please try again later"};
        QTest::newRow("unreadable answer") << 200 << QByteArray(R"({"visit":5})")
                                           << QStringList{"error: Error | Please try again later"};
        QTest::newRow("no answer") << 0 << QByteArray("{}") << QStringList();
    }

    void loadFailuresEndTheLoading() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, feedback);
        Fixture f;
        FeedbackLog shown;
        f.seed(fixtures::chat(ChatShape{.key = kChat, .apiId = 31}));
        f.server.on("GET", "/api/chat/client/info/31",
                    ScriptedAnswer::json(status, Json::parse(body.constData())));
        // Declared before info, which works with its address. With status 0 the request goes to
        // this provider, so the answer scripted above is not asked for.
        ApiProvider refusing(FakeHttpServer::refusingUrl());
        TestInfo info(kChat,
                      {&f.store, &f.session, &shown, status == 0 ? &refusing : f.api.get(), {}});
        info.start();
        QTRY_VERIFY_WITH_TIMEOUT(!info.loading(), 10000);
        QVERIFY(!info.hasVisit());
        QCOMPARE(shown.take(), feedback);
    }

    void historyModeWithTheInformationGivenAsksNothing() {
        Fixture f;
        LocalDbService history(f.session, f.time);
        // The archived store finds a chat by its API id written as text: the key "ignored" plays
        // no part and "31" finds the chat.
        history.setChats({fixtures::chat(ChatShape{.key = "ignored", .apiId = 31})});
        TestInfo given("31", {&history, &f.session, nullptr, f.api.get(), {}});
        given.setHistoryMode(true);
        given.setChatInfo(
            api::Chat::fromJson(Json::parse(
                R"({"id":31,"key":"k","site_id":3,"chat_widget_id":7,"visitor_id":5,"visit_id":9})")),
            visit(R"({"id":1,"blocked_ip":0,"custom_params":[]})"));
        given.start();
        QVERIFY(!given.loading());
        QCOMPARE(given.chat()->apiId(), 31ll);

        // Without it, the archived chat's information is loaded as a live chat's.
        f.server.on("GET", "/api/chat/client/info/31",
                    ScriptedAnswer::json(200, Json::parse(kInfoAnswer.constData())));
        TestInfo loaded("31", {&history, &f.session, nullptr, f.api.get(), {}});
        loaded.setHistoryMode(true);
        loaded.start();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.loading(), 5000);
        QVERIFY(loaded.hasVisit());
        // One request for both controllers: the second made it, so the first, which had its
        // information before start(), asked for nothing.
        QCOMPARE(f.server.requests().size(), 1);
    }

    void eachModeFollowsItsOwnStoresEvents() {
        Fixture f;
        LocalDbService history(f.session, f.time);
        history.setChats({fixtures::chat(ChatShape{.key = "x", .apiId = 31})});
        f.seed(fixtures::chat(ChatShape{.key = "31", .apiId = 31}));
        // Both controllers have the key 31 and share one session, so the key alone cannot tell
        // their events apart; the mode has to.
        TestInfo live("31", {&f.store, &f.session, nullptr, f.api.get(), {}});
        TestInfo archived("31", {&history, &f.session, nullptr, f.api.get(), {}});
        archived.setHistoryMode(true);
        archived.setChatInfo(std::nullopt, std::nullopt);
        live.start();
        archived.start();
        // The visitor was blocked from the archived chat: only its view hears of it.
        auto updated = probe(history.updateChat("31", Json::parse(R"({"visitorBlocked":true})")));
        QVERIFY(updated->done);
        Fixture::deliver();
        QVERIFY(archived.chat()->visitorBlocked());
        QVERIFY(!live.chat()->visitorBlocked());
        // A live change of the same key reaches only the live one; another key changes nothing.
        QSignalSpy liveChanged(&live, &ChatBaseInfoController::chatChanged);
        // Copies the stored chat and changes one field, so a wrong delivery to the archived view
        // would show as unreadCount 4 or as a lost visitorBlocked.
        f.store.updateChatData(f.store.getChat("31")->copyWith([](auto& d) { d.unreadCount = 4; }));
        f.store.createChat(fixtures::chat(ChatShape{.key = "other", .apiId = 99}));
        Fixture::deliver();
        QCOMPARE(liveChanged.count(), 1);
        QCOMPARE(live.chat()->unreadCount(), 4ll);
        QVERIFY(archived.chat()->visitorBlocked());
        QCOMPARE(archived.chat()->unreadCount(), 0ll);
    }

    void theVisitorIsKeptCurrent() {
        Fixture f;
        f.seed(fixtures::chat(ChatShape{.key = kChat}));
        TestInfo info(kChat, {&f.store, &f.session, nullptr, f.api.get(), {}});
        info.start();
        // Created after start(), so the visitor found by start() is not counted. Of the two
        // updates below, just the one for visitor-1, the seeded chat's visitor, may signal.
        QSignalSpy changed(&info, &ChatBaseInfoController::visitorUserChanged);
        f.store.updateUserData(fixtures::user("someone-else", false));
        f.store.updateUserData(fixtures::user("visitor-1", false));
        Fixture::deliver();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!info.visitorUser()->online());
    }

    void aChatNotStoredYetIsLoadedWhenItArrives() {
        Fixture f;
        f.server.on("GET", "/api/chat/client/info/31",
                    ScriptedAnswer::json(200, Json::parse(kInfoAnswer.constData())));
        TestInfo info(kChat, {&f.store, &f.session, nullptr, f.api.get(), {}});
        info.start();
        QVERIFY(!info.hasChat());
        // Without a stored chat there is no API id to put in the request path, so the load waits
        // for the event of createChat().
        QCOMPARE(f.server.requests().size(), 0);
        f.store.createChat(fixtures::chat(ChatShape{.key = kChat, .apiId = 31}));
        Fixture::deliver();
        QVERIFY(info.hasChat());
        QTRY_VERIFY_WITH_TIMEOUT(!info.loading(), 5000);
        QVERIFY(info.hasVisit());
    }

    void theCrmButtonFollowsTheWidgetsIntegration() {
        Fixture f;
        // The widget check is a callback among the dependencies. The button follows its answer for
        // the id passed in, and neither start() nor a stored chat is needed.
        TestInfo info(kChat, {&f.store, &f.session, nullptr, f.api.get(), [](qint64 widgetId) {
                                  return widgetId == 7;
                              }});
        QVERIFY(info.checkShowSendCrmBtn(7));
        QVERIFY(!info.checkShowSendCrmBtn(8));
    }
};

// No GUI is needed, but an application object is: queued events and network answers depend on its
// event loop. The .moc include is required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstChatBaseInfoController)
#include "tst_chat_base_info_controller.moc"
