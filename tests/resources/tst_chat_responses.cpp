/*
 * Checks how chat answers are read into records: which odd shapes are accepted, which are refused
 * with RecordError, and which message a failed call carries. Some tests pass a JSON tree straight
 * to a record's fromJson; others start a FakeHttpServer and go through ApiProvider and
 * ChatRepository, so the HTTP and parsing steps take part too. The large-answer test joins both
 * ways and requires the same text from each. Tests that need a server create it themselves, and it
 * must be listening before its address is given to the provider.
 */
#include <QtTest>

#include "ChatFixtures.h"
#include "core/crash/CrashGuard.h"
#include "core/http/ApiProvider.h"
#include "core/util/records/RecordError.h"
#include "domains/chat/resources/ChatRepository.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

using json = nlohmann::ordered_json;
using namespace chat_fixtures;

namespace {

const json kWidget = {{"id", 12}, {"site", "shop.example"}, {"is_enabled", 1}};

// Builds a client answer around the two parts under test. The ids hold 14.0 beside 12, since a
// whole number written as a fraction has to read as the integer 14.
json clientAnswer(json widgets, json settings) {
    return {{"chat_widgets", std::move(widgets)},
            {"chat_widget_settings", std::move(settings)},
            {"default_settings", {{"message_sound", "bell"}}},
            {"chat_widget_ids_with_integrations", {12, 14.0}}};
}

// A record's text form, or its error's as a caller sees it.
template <class R>
QString recordText(const json& body) {
    // RecordError alone is turned into text; anything else leaves the function and fails the test.
    // describe() is called inside the handler because current_exception() is null once the handler
    // has ended.
    try {
        return R::fromJson(body).toString();
    } catch (const RecordError&) {
        return CrashGuard::describe(std::current_exception());
    }
}

}  // namespace

// The tolerant corners of the chat answers' readers, and the messages of the integration call.
class ChatResponsesTest : public QObject {
    Q_OBJECT

private slots:
    void emptyWidgetListsReadAsEmptyMaps() {
        // Both maps arrive as [] instead of {} and must still read as maps without entries.
        const auto client =
            api::ChatClientResponse::fromJson(clientAnswer(json::array(), json::array()));
        QVERIFY(client.chatWidgets().isEmpty());
        QVERIFY(client.chatWidgetSettings().isEmpty());
        QCOMPARE(client.defaultSettings().messageSound(), QStringLiteral("bell"));
        QCOMPARE(client.chatWidgetIdsWithIntegrations(), QList<qint64>({12, 14}));
    }

    void widgetMapsAreKeyedByDecimalIds() {
        // The settings entry under the empty key is skipped, while the key "12" becomes the number
        // 12 and turns back into a string key in toJson().
        const auto client = api::ChatClientResponse::fromJson(clientAnswer(
            {{"12", kWidget}}, {{"", json::object()}, {"12", {{"message_sound", "disabled"}}}}));
        QCOMPARE(client.chatWidgets().keys(), QList<qint64>({12}));
        QCOMPARE(client.chatWidgets().find(12)->site(), QStringLiteral("shop.example"));
        QCOMPARE(client.chatWidgetSettings().keys(), QList<qint64>({12}));
        QCOMPARE(client.chatWidgetSettings().find(12)->messageSound(), QStringLiteral("disabled"));
        QCOMPARE(client.toJson()["chat_widgets"].begin().key(), std::string("12"));
    }

    void widgetKeyThatIsNoNumberFails() {
        QVERIFY_THROWS_EXCEPTION(
            RecordError, api::ChatClientResponse::fromJson(clientAnswer({{"abc", kWidget}}, {})));
    }

    void archivedMessagesSkipWhatIsNoMessage() {
        const json answer = {
            {"chat", kFireChat},
            {"chat_info", kChat},
            {"users", {{"op1", json::object()}}},
            {"chat_messages", {json::object(), 5, {{"type", "text"}, {"sender", "s1"}}}},
            {"visit", kVisit}};
        const auto archived = api::HistoryShowResponse::fromJson(answer);
        // Of the three entries, the empty object and the 5 are dropped without an error, leaving
        // the text message.
        QCOMPARE(archived.chatMessages().size(), 1);
        QCOMPARE(archived.chatMessages().first().sender(), QStringLiteral("s1"));
        QCOMPARE(archived.users().keys(), QStringList({QStringLiteral("op1")}));
    }

    void historyListWidgetsAreOptionalUsersAreNot() {
        json answer = {
            {"chat_stat", {{"all", 3}}}, {"chats", {kFireChat}}, {"users", json::object()}};
        const auto page = api::HistoryListResponse::fromJson(answer);
        QVERIFY(page.chatWidgets().isEmpty());
        QCOMPARE(page.chats().size(), 1);
        QCOMPARE(page.chatStat()["all"].get<int>(), 3);
        // The same answer was read a moment ago, so the missing users field alone causes the
        // error.
        answer.erase("users");
        QVERIFY_THROWS_EXCEPTION(RecordError, api::HistoryListResponse::fromJson(answer));
    }

    // The large answers are read straight from their parsed text: a body that fails its record
    // is refused with the error the same body gives as a tree, a text body as before, and a
    // repeated key counts once with its last value.
    void largeAnswersReadAsTheirTreesRead_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const auto row = [](const char* name, const char* path, QByteArray body) {
            QTest::newRow(name) << QByteArray(path) << body;
        };
        // The repeated quant has to end as 21, the last value, on both ways.
        row("leads", "/api/chat/client/offline_messages/",
            R"({"offline_messages":[{"id":1,"type_form":"callback"}],"quant":2,"quant":21})");
        row("leads, wrong kind deep inside", "/api/chat/client/offline_messages/",
            R"({"offline_messages":[{"id":"x"}],"quant":21})");
        row("leads, field missing", "/api/chat/client/offline_messages/",
            R"({"offline_messages":[]})");
        row("history page", "/api/chat/client/history/",
            QByteArray(R"({"chat_stat":{"all":1},"chats":[)") +
                QByteArray::fromStdString(kFireChat.dump()) + R"(],"users":{"op1":{}}})");
        row("history page, users no object", "/api/chat/client/history/",
            R"({"chat_stat":{},"chats":[],"users":[1]})");
        row("archived chat, chat no object", "/api/chat/client/history/info/12",
            R"({"chat":5,"chat_info":{},"users":{},"chat_messages":[],"visit":{}})");
        row("malformed", "/api/chat/client/offline_messages/", R"({"quant":)");
    }
    void largeAnswersReadAsTheirTreesRead() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        FakeHttpServer server;
        QVERIFY(server.listen());
        ApiProvider api(server.baseUrl());
        ScriptedAnswer answer = ScriptedAnswer::text(200, body);
        answer.headers = {{"Content-Type", "application/json"}};
        server.on("GET", path, answer);
        // With exceptions off, a bad body gives a discarded value. It is then replaced by a JSON
        // string of the raw text, so the row cut off after quant is read as a string where the
        // record needs an object, and the expected error comes from that mismatch.
        const json tree = json::parse(body.toStdString(), nullptr, false);
        const json asRead = tree.is_discarded() ? json(body.toStdString()) : tree;
        // What the caller gets: the record's text form, or the error's.
        const auto outcome = [](auto task) {
            // The lambda is generic because the three repository calls give different result
            // types. The distinct words unfinished and none keep a stalled call or a missing
            // record from looking like a match.
            auto result = runTask(std::move(task));
            if (!result->done)
                return QStringLiteral("unfinished");
            if (result->error)
                return result->errorText();
            return result->value->data ? result->value->data->toString() : QStringLiteral("none");
        };
        ChatRepository repository(&api);
        // The path picks the call: one ending in history/info/12 has neither suffix and so reaches
        // the last branch.
        if (path.endsWith("offline_messages/")) {
            QCOMPARE(outcome(repository.getLeadList(api::LeadListRequest({0, 20}))),
                     recordText<api::LeadListResponse>(asRead));
        } else if (path.endsWith("history/")) {
            QCOMPARE(outcome(repository.getHistoryList(api::HistoryListRequest({0, 20}))),
                     recordText<api::HistoryListResponse>(asRead));
        } else {
            // The id has to match the 12 in the row's path, or the request would miss the scripted
            // answer.
            QCOMPARE(outcome(repository.getChatHistory(12)),
                     recordText<api::HistoryShowResponse>(asRead));
        }
    }

    void visitorTalkWithoutKeyOpensNothing() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        ApiProvider api(server.baseUrl());
        server.on("POST", "/api/chat/client/visitor/talk",
                  ScriptedAnswer::json(200, json::object()));
        auto talk = runTask(ChatRepository(&api).visitorTalk(501));
        QVERIFY(talk->done);
        // A missing key is no failure: the status is success and data is empty, so a caller has to
        // check data as well before using it.
        QVERIFY(talk->value->isSuccess());
        QVERIFY(!talk->value->data);
    }

    void integrationChatErrorMessages_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("text message")
            << 400 << QByteArray("application/json") << QByteArray("{\"message\":\"Chat is open\"}")
            << "Chat is open";
        // A message that is not text is still shown in text form, the number 5 as the string 5.
        QTest::newRow("number message")
            << 400 << QByteArray("application/json") << QByteArray("{\"message\":5}") << "5";
        QTest::newRow("no message")
            << 400 << QByteArray("application/json") << QByteArray("{}") << "Error";
        // The content type decides: this body would parse, but as text/plain it is not searched
        // for a message, so the fixed Error is used.
        QTest::newRow("text body") << 500 << QByteArray("text/plain")
                                   << QByteArray("{\"message\":\"looks like json\"}") << "Error";
    }
    void integrationChatErrorMessages() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeHttpServer server;
        QVERIFY(server.listen());
        ApiProvider api(server.baseUrl());
        ScriptedAnswer answer = ScriptedAnswer::text(status, body);
        answer.headers = {{"Content-Type", contentType}};
        server.on("POST", "/api/chat/client/history/create_integration_chat", answer);
        auto created = runTask(
            ChatRepository(&api).createIntegrationChat(api::CreateIntegrationChatRequest({12})));
        QVERIFY(created->done);
        // 400 and 500 alike come back as a value with an Error status; the rows differ in the
        // expected message alone.
        QCOMPARE(toString(created->value->status), toString(Status::Error));
        QCOMPARE(created->value->message, message);
    }
};

QTEST_GUILESS_MAIN(ChatResponsesTest)
#include "tst_chat_responses.moc"
