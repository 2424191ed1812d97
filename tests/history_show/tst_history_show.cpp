// The archived chat's controller against a scripted REST server: what a load puts into the
// view's own store and message list, every way a load can fail (error, no answer, an answer
// that cannot be read), an answer that arrives after the page has gone, a retry, the
// outcomes of continuing a messenger chat, and the info panel in history mode that the view
// owns (beside a live panel of the same chat key, neither disturbs the other).
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "core/language/LocaleKeys.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ShowChatEvent.h"
#include "history_show/ArchivedChatAnswer.h"
#include "screens_desktop/chat/show/models/ConversationMessagesModel.h"
#include "screens_desktop/history/show/DHistoryShowController.h"

using namespace list_fixture;

namespace {

using namespace history_show;

struct Row {
    QString key;
    QString day;
    bool showTitle;
    bool showInfo;
    QString time;
    bool operatorSide;
    bool operator==(const Row&) const = default;
};

QList<Row> rowsOf(const ConversationMessagesModel& model) {
    QList<Row> rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        rows.append({index.data(ConversationMessagesModel::KeyRole).toString(),
                     index.data(ConversationMessagesModel::DayLabelRole).toString(),
                     index.data(ConversationMessagesModel::ShowTitleRole).toBool(),
                     index.data(ConversationMessagesModel::ShowInfoRole).toBool(),
                     index.data(ConversationMessagesModel::TimeTextRole).toString(),
                     index.data(ConversationMessagesModel::OperatorSideRole).toBool()});
    }
    return rows;
}

}  // namespace

namespace QTest {
template <>
char* toString(const Row& row) {
    return qstrdup(QStringLiteral("%1 %2 title=%3 info=%4 %5 operator=%6")
                       .arg(row.key, row.day)
                       .arg(row.showTitle)
                       .arg(row.showInfo)
                       .arg(row.time)
                       .arg(row.operatorSide)
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

class TstHistoryShow : public QObject {
    Q_OBJECT

    // Time-outs of a few seconds on the virtual clock, so a silent server is given up on.
    static std::unique_ptr<ApiProvider> patientApi(Fixture& f) {
        HttpClientOptions options;
        options.connectTimeoutMs = 5'000;
        options.receiveTimeoutMs = 5'000;
        options.answerDeadlineMs = 10'000;
        options.time = &f.time;
        auto api = std::make_unique<ApiProvider>(f.server.baseUrl(), options);
        api->setToken(QStringLiteral("secret-token"));
        return api;
    }

    static std::unique_ptr<DHistoryShowController> make(Fixture& f, ApiProvider* api = nullptr) {
        auto controller = std::make_unique<DHistoryShowController>(
            512, f.session, f.time, api ? api : f.api.get(), f.feedback);
        new QAbstractItemModelTester(controller->messageList(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     controller.get());
        return controller;
    }

    static void loadWith(Fixture& f, DHistoryShowController& view, const Json& answer) {
        f.server.on("GET", kShow, ScriptedAnswer::json(200, answer));
        view.onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!view.firstLoad(), 5000);
    }

private slots:
    // The chat, its users and messages land in the view's own store and list: days and sender
    // runs as in a conversation, nothing editable, and a message without a time placed and
    // dated at the chat's creation.
    void aLoadFillsTheView() {
        Fixture f;
        auto view = make(f);
        QSignalSpy changed(view.get(), &DHistoryShowController::loadChanged);
        QVERIFY(view->firstLoad());
        loadWith(f, *view, showAnswer());
        QCOMPARE(f.requestsTo(kShow), 1);
        QVERIFY(view->loaded());
        QVERIFY(!view->loadFailed());
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.feedback->take().isEmpty());

        const auto stored = view->store()->getChat("512");
        QVERIFY(stored);
        QCOMPARE(stored->key(), QString("512"));
        QCOMPARE(view->chat()->key(), QString("archived-key"));
        QCOMPARE(view->store()->getUserName("op-boris", 7), QString("Boris"));
        QCOMPARE(view->chatInfo()->id(), qint64(512));
        QCOMPARE(view->visit()->id(), qint64(9));

        // Newest at the bottom; the joined note keeps the visitor's run going.
        const QString yesterday = "yesterday";
        QCOMPARE(rowsOf(*view->messageList()),
                 (QList<Row>{{"m5", yesterday, true, true, "10:00", true},
                             {"m1", yesterday, true, true, "10:01", false},
                             {"m2", yesterday, true, false, "10:02", true},
                             {"m3", yesterday, false, true, "10:03", false},
                             {"m4", yesterday, true, true, "10:04", true}}));
        QCOMPARE(view->messages()->message("m5")->sentAt(), march4(10, 0));
        for (int i = 0; i < view->messageList()->rowCount(); ++i)
            QVERIFY(!view->messageList()
                         ->index(i)
                         .data(ConversationMessagesModel::CanEditRole)
                         .toBool());
    }

    // Messages that share a key, or have none, are each shown: none hides another.
    void everyMessageIsShown() {
        Fixture f;
        auto view = make(f);
        Json answer = showAnswer();
        Json noKey = message("", "text", "v1", march4(10, 6), "No key, an id");
        noKey.erase("key");
        noKey["id"] = 7;
        Json nothing = message("", "text", "v1", march4(10, 7), "Neither");
        nothing.erase("key");
        answer["chat_messages"] =
            Json::array({message("same", "text", "v1", march4(10, 5), "First"),
                         message("same", "text", "v1", march4(10, 6), "Second"), noKey, nothing});
        loadWith(f, *view, answer);
        QStringList texts;
        for (int i = 0; i < view->messageList()->rowCount(); ++i)
            texts << view->messageList()
                         ->index(i)
                         .data(ConversationMessagesModel::TextRole)
                         .toString();
        QCOMPARE(texts, (QStringList{"First", "Second", "No key, an id", "Neither"}));
    }

    void visitorBlockedFollowsTheVisit_data() {
        QTest::addColumn<QByteArray>("blockedIp");
        QTest::addColumn<bool>("chatSays");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("visit blocked") << QByteArray("1") << false << true;
        QTest::newRow("visit not blocked, chat says blocked") << QByteArray("0") << true << false;
        QTest::newRow("any other value") << QByteArray("2") << true << false;
    }

    void visitorBlockedFollowsTheVisit() {
        QFETCH(QByteArray, blockedIp);
        QFETCH(bool, chatSays);
        QFETCH(bool, blocked);
        Fixture f;
        auto view = make(f);
        loadWith(f, *view, showAnswer(nullptr, Json::parse(blockedIp.constData()), chatSays));
        QCOMPARE(view->chat()->visitorBlocked(), blocked);
        QCOMPARE(view->store()->getChat("512")->visitorBlocked(), blocked);
    }

    void continueOnlyForMessengers_data() {
        QTest::addColumn<QByteArray>("integration");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QByteArray("null") << false;
        QTest::newRow("amocrm") << QByteArray(R"("amocrm")") << false;
        QTest::newRow("bitrix24") << QByteArray(R"("bitrix24")") << false;
        QTest::newRow("telegram") << QByteArray(R"("telegram")") << true;
        QTest::newRow("anything else") << QByteArray(R"("whatsapp")") << true;
    }

    void continueOnlyForMessengers() {
        QFETCH(QByteArray, integration);
        QFETCH(bool, shown);
        Fixture f;
        auto view = make(f);
        QVERIFY(!view->showContinue());
        loadWith(f, *view, showAnswer(Json::parse(integration.constData())));
        QCOMPARE(view->showContinue(), shown);
    }

    // Without the chat's creation time, a message without a time goes with the earliest one;
    // without any time at all, it keeps none.
    void messagesWithoutATime() {
        const auto m = [](const char* key, std::optional<qint64> sentAt) {
            fire::Message::Data data;
            data.key = QString::fromLatin1(key);
            data.sender = QStringLiteral("v1");
            data.sentAt = sentAt;
            return fire::Message(std::move(data));
        };
        const QList<fire::Message> mixed{m("a", 300), m("b", std::nullopt), m("c", 200)};
        const auto sentAts = [](const QList<fire::Message>& list) {
            QList<std::optional<qint64>> times;
            for (const auto& message : list) times.append(message.sentAt());
            return times;
        };
        using Times = QList<std::optional<qint64>>;
        QCOMPARE(sentAts(DHistoryShowController::datedMessages(mixed, 100)),
                 (Times{300, 100, 200}));
        QCOMPARE(sentAts(DHistoryShowController::datedMessages(mixed, std::nullopt)),
                 (Times{300, 200, 200}));
        QCOMPARE(
            sentAts(DHistoryShowController::datedMessages({m("x", std::nullopt)}, std::nullopt)),
            (Times{std::nullopt}));
    }

    // Every failed load ends the waiting with no chat and the error state; an error and an
    // unreadable answer say so in a toast, a missing answer does not.
    void failedLoads_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("toasts");
        const QStringList loadingError{"error: Could not load the data | Please try again later"};
        QTest::newRow("server error") << 0 << loadingError;
        QTest::newRow("not found") << 1 << loadingError;
        QTest::newRow("no visit in the answer") << 2 << loadingError;
        QTest::newRow("not JSON") << 3 << loadingError;
        QTest::newRow("no answer at all") << 4 << QStringList();
        QTest::newRow("nobody listening") << 5 << QStringList();
    }

    void failedLoads() {
        QFETCH(int, kind);
        QFETCH(QStringList, toasts);
        Fixture f;
        Json withoutVisit = showAnswer();
        withoutVisit.erase("visit");
        switch (kind) {
            case 0:
                f.server.on("GET", kShow, ScriptedAnswer::json(500, Json::object()));
                break;
            case 1:
                f.server.on("GET", kShow,
                            ScriptedAnswer::json(404, {{"message", "Chat not found."}}));
                break;
            case 2:
                f.server.on("GET", kShow, ScriptedAnswer::json(200, withoutVisit));
                break;
            case 3:
                f.server.on("GET", kShow, ScriptedAnswer::text(200, "<html>"));
                break;
            case 4:
                f.server.on("GET", kShow, ScriptedAnswer::never());
                break;
            default:
                break;
        }
        std::unique_ptr<ApiProvider> api =
            kind == 5 ? std::make_unique<ApiProvider>(FakeHttpServer::refusingUrl())
                      : patientApi(f);
        auto view = make(f, api.get());
        view->onInit();
        if (kind == 4) {
            QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kShow), 1, 5000);
            f.time.advance(10'000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!view->firstLoad(), 5000);
        QVERIFY(view->loadFailed());
        QVERIFY(!view->loaded());
        QVERIFY(!view->showContinue());
        QVERIFY(view->store()->chats().isEmpty());
        QCOMPARE(view->messageList()->rowCount(), 0);
        QVERIFY(!view->infoController());  // no panel without a chat
        QCOMPARE(f.feedback->take(), toasts);
    }

    // After a failure the retry loads the chat; a retry while loading or loaded does nothing.
    void retryAfterAFailure() {
        Fixture f;
        f.server.on("GET", kShow, ScriptedAnswer::json(500, Json::object()));
        auto view = make(f);
        view->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(view->loadFailed(), 5000);
        f.server.on("GET", kShow, ScriptedAnswer::json(200, showAnswer()));
        view->reload();
        QVERIFY(view->firstLoad());
        QVERIFY(!view->loadFailed());
        view->reload();
        QTRY_VERIFY_WITH_TIMEOUT(view->loaded(), 5000);
        QCOMPARE(f.requestsTo(kShow), 2);
        view->reload();
        QCOMPARE(f.requestsTo(kShow), 2);
        QCOMPARE(view->messageList()->rowCount(), 5);
    }

    // An answer that arrives after the page has gone fills nothing and shows nothing, whether
    // it carries the chat or an error.
    void anAnswerAfterLeaving_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("the chat") << 200;
        QTest::newRow("an error") << 500;
    }

    void anAnswerAfterLeaving() {
        QFETCH(int, status);
        Fixture f;
        ScriptedAnswer late =
            ScriptedAnswer::json(status, status == 200 ? showAnswer() : Json::object());
        late.delayMs = 3'000;
        f.server.on("GET", kShow, late);
        auto view = make(f);
        view->onInit();
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kShow), 1, 5000);
        view->onClose();
        LogWatch log;
        f.time.advance(3'000);
        QTRY_VERIFY_WITH_TIMEOUT(log.saw("dropped the answer for an archived chat"), 5000);
        QVERIFY(!view->loaded());
        QVERIFY(view->store()->chats().isEmpty());
        QCOMPARE(view->messageList()->rowCount(), 0);
        QVERIFY(f.feedback->take().isEmpty());
    }

    // The info panel beside the messages: made by the load, in history mode on the view's own
    // store with the load's chat information and visit, so it asks the server for nothing.
    void theInfoPanelInHistoryMode() {
        Fixture f;
        auto view = make(f);
        QVERIFY(!view->infoController());
        loadWith(f, *view, showAnswer("telegram", 1));
        DChatInfoController* panel = view->infoController();
        QVERIFY(panel);
        QVERIFY(panel->historyMode());
        QCOMPARE(panel->chatKey(), QString("512"));
        QCOMPARE(panel->store(), view->store());
        QVERIFY(!panel->loading());
        QVERIFY(panel->hasVisitor());
        QCOMPARE(panel->visitorName(), QString("Guest 1"));
        QCOMPARE(panel->title(), LocaleKeys::chatInfoX() + " #512");
        QCOMPARE(panel->visitQuantLine(), LocaleKeys::onSiteXThTime("1"));
        QCOMPARE(panel->channelLine(), QString("Telegram"));
        QVERIFY(panel->visitorBlocked());  // the visit's blocked IP
        QVERIFY(!panel->visitorOnline());
        QCOMPARE(f.server.requests().size(), 1);  // the load alone
        QVERIFY(!Registry::instance().find<DChatInfoController>("512"));
    }

    // Blocking the visitor from the archived chat's panel changes this view's store, and the
    // panel shows the change.
    void blockingFromThePanel() {
        Fixture f;
        auto view = make(f);
        loadWith(f, *view, showAnswer());
        DChatInfoController* panel = view->infoController();
        QVERIFY(!panel->visitorBlocked());
        QVERIFY(panel->activityLine() != LocaleKeys::blocked());
        f.server.on("POST", "/api/chat/client/visitor/block_ip",
                    ScriptedAnswer::json(200, Json::object()));
        panel->toggleBlock();
        QTRY_VERIFY_WITH_TIMEOUT(view->store()->getChat("512")->visitorBlocked(), 5000);
        QTRY_COMPARE(panel->activityLine(), LocaleKeys::blocked());
        QVERIFY(panel->visitorBlocked());
        QCOMPARE(f.feedback->take(),
                 (QStringList{"loader open", "loader closed",
                              "success: Blocking | The visitor has been blocked"}));
    }

    // A live panel registered under the archived chat's key (the continued chat, or the same
    // chat open live): each finds only its own controller, and whichever closes first leaves
    // the other working.
    void noCollisionWithALivePanel() {
        Fixture f;
        LocalDbService liveStore(f.session, f.time);
        DChatInfoController::Dependencies live;
        live.info = {&liveStore, &f.session, f.feedback, f.api.get(), {}};
        live.time = &f.time;
        QPointer<DChatInfoController> livePanel = DChatInfoController::forChat("512", false, live);
        auto view = make(f);
        loadWith(f, *view, showAnswer());
        QPointer<DChatInfoController> archived = view->infoController();
        QVERIFY(archived);
        QVERIFY(archived != livePanel);
        QCOMPARE(DChatInfoController::forChat("512", false, live), livePanel.data());

        const auto recounted = [&](qint64 count) {
            fire::FireChat::Data data = view->store()->getChat("512")->data();
            data.messagesCount = count;
            f.session.eventBus().fire(ChatUpdatedEvent{fire::FireChat(data), std::nullopt, true});
        };

        // The archived panel leaving the screen leaves the live one registered.
        DChatInfoControllers::releasePanel(archived);
        QCOMPARE(Registry::instance().find<DChatInfoController>("512"), livePanel.data());

        // The chat list closing the live chat removes what is registered under its key: the
        // archived panel stays and still follows its store.
        Registry::instance().removeTagged("512", /*force=*/true);
        QTRY_VERIFY(livePanel.isNull());
        QVERIFY(archived);
        recounted(41);
        QTRY_COMPARE(archived->chat()->messagesCount(), qint64(41));

        // The archived view closing and going: its panel stops following and goes with it; a
        // live panel of the key stays registered.
        livePanel = DChatInfoController::forChat("512", false, live);
        view->onClose();
        QCOMPARE(view->infoController(), nullptr);
        recounted(42);
        QCoreApplication::processEvents();
        QCOMPARE(archived->chat()->messagesCount(), qint64(41));
        view.reset();
        QVERIFY(archived.isNull());
        QCoreApplication::processEvents();
        QVERIFY(livePanel);
        QCOMPARE(Registry::instance().find<DChatInfoController>("512"), livePanel.data());
        QVERIFY(!livePanel->historyMode());
    }

    // Continuing: the loader is closed exactly once on every path; a new chat is opened in
    // the chat list with the operator joining; any failure says "Error" with the server's
    // message, or with nothing when there was no answer.
    void continuing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("a new chat")
            << 200
            << QByteArray(
                   R"({"chat": {"key": "chat-new", "id": 900, "site_id": 5, "chat_widget_id": 7,
                                         "visitor_id": 3, "visit_id": 10}})")
            << "chat-new" << QStringList();
        QTest::newRow("refused with a message")
            << 400 << QByteArray(R"({"message": "The chat has no messenger integration."})") << ""
            << QStringList{"error: Error | The chat has no messenger integration."};
        QTest::newRow("refused without a message")
            << 500 << QByteArray("{}") << "" << QStringList{"error: Error | Error"};
        QTest::newRow("success without a chat")
            << 200 << QByteArray("{}") << ""
            << QStringList{"error: Error | Please try again later"};
        QTest::newRow("a chat without a key")
            << 200
            << QByteArray(R"({"chat": {"key": "", "id": 900, "site_id": 5, "chat_widget_id": 7,
                                         "visitor_id": 3, "visit_id": 10}})")
            << "" << QStringList{"error: Error | Please try again later"};
        QTest::newRow("no answer") << 0 << QByteArray() << "" << QStringList{"error: Error"};
    }

    void continuing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, opened);
        QFETCH(QStringList, toasts);
        Fixture f;
        if (status)
            f.server.on("POST", kContinue,
                        ScriptedAnswer::json(status, Json::parse(body.constData())));
        else
            f.server.on("POST", kContinue, ScriptedAnswer::never());
        auto api = patientApi(f);
        auto view = make(f, api.get());
        loadWith(f, *view, showAnswer("telegram"));
        QStringList shown;
        auto subscription = f.session.bus.on<ShowChatEvent>([&](const ShowChatEvent& event) {
            shown << event.chatKey + (event.connectOperator ? " joining" : "");
        });

        view->createIntegrationChat();
        view->createIntegrationChat();
        QCOMPARE(f.feedback->openLoaders, 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kContinue), 1, 5000);
        if (!status)
            f.time.advance(10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.feedback->openLoaders, 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), opened.isEmpty() ? 0 : 1, 5000);
        QCoreApplication::processEvents();
        QCOMPARE(shown, (opened.isEmpty() ? QStringList() : QStringList{opened + " joining"}));
        QCOMPARE(f.feedback->take(), (QStringList{"loader open", "loader closed"} + toasts));
        QCOMPARE(f.requestsTo(kContinue), 1);
        QVERIFY(f.server.requests().last().json() == Json({{"chat_id", 512}}));
        QVERIFY(view->loaded());
        subscription.cancel();
    }
};

QTEST_MAIN(TstHistoryShow)
#include "tst_history_show.moc"
