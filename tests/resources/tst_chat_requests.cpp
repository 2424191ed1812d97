/*
 * Checks the exact bytes ChatApiProvider sends to a local HTTP server. requests_data() stores each
 * call as a function beside the expected method, target and body; requests() runs that function
 * against a provider of its own and compares the one recorded request. The two upload tests stand
 * apart because they depend on a file on disk, or on the lack of one. The content of the answers
 * plays no part here: the server replies 200 to whatever arrives, and the tests look at the
 * recorded request or the connection count.
 */
#include <QtTest>

#include <functional>

#include "core/http/ApiProvider.h"
#include "core/http/MultipartForm.h"
#include "domains/chat/models/requests/CreateIntegrationChatRequest.h"
#include "domains/chat/models/requests/HistoryListRequest.h"
#include "domains/chat/models/requests/LeadListRequest.h"
#include "domains/chat/resources/ChatApiProvider.h"
#include "screens_desktop/chat/show/models/Attachment.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

using json = nlohmann::ordered_json;

using Send = std::function<QCoro::Task<std::optional<HttpAnswer>>(ChatApiProvider&)>;
// Makes Send known to Qt's meta-type system, so that a test data column can store a callable and
// QFETCH can take it out.
Q_DECLARE_METATYPE(Send)

// What the chat calls put on the wire: methods, paths, query strings and bodies.
class ChatRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        // With a fallback in place of a route per path, a call to a wrong address is still
        // answered and recorded, and then fails in requests() with both targets printed.
        m_server->setFallback(ScriptedAnswer::json(200, {}));
        m_api = std::make_unique<ApiProvider>(m_server->baseUrl());
    }

    void requests_data() {
        QTest::addColumn<Send>("send");
        QTest::addColumn<QByteArray>("request");  // method and target
        QTest::addColumn<QByteArray>("body");     // JSON text, empty for none

        // The data is captured by value because the returned function runs later, in requests(),
        // when this function's locals are gone.
        const auto history = [](api::HistoryListRequestData data) {
            return Send([data](ChatApiProvider& chat) {
                return chat.getHistoryList(api::HistoryListRequest(data));
            });
        };
        const auto leads = [](api::LeadListRequestData data) {
            return Send([data](ChatApiProvider& chat) {
                return chat.getLeadList(api::LeadListRequest(data));
            });
        };

        // Unset single values still go out as a bare name without an equals sign, here
        // chat_widget_id, date_start and date_end, while the two empty lists leave no trace. %5B
        // and %5D are the encoded square brackets.
        QTest::newRow("history, nothing chosen")
            << history({0, 20, {}, QStringLiteral("period"), {}, {}, {}, {}})
            << QByteArray(
                   "GET /api/chat/client/history/?filter%5Boffset%5D=0&filter%5Blimit%5D=20"
                   "&filter%5Bchat_widget_id%5D&filter%5Bdate_type%5D=period"
                   "&filter%5Bdate_start%5D&filter%5Bdate_end%5D")
            << QByteArray();
        // A list becomes one parameter per element under the same name: {3, 5} gives
        // filter[rates][]=3 and then filter[rates][]=5, and {11} gives a single
        // filter[users][]=11.
        QTest::newRow("history, every filter")
            << history({40,
                        20,
                        7,
                        QStringLiteral("period"),
                        QStringLiteral("2024-03-01"),
                        QStringLiteral("2024-03-31"),
                        {3, 5},
                        {11}})
            << QByteArray(
                   "GET /api/chat/client/history/?filter%5Boffset%5D=40&filter%5Blimit%5D=20"
                   "&filter%5Bchat_widget_id%5D=7&filter%5Bdate_type%5D=period"
                   "&filter%5Bdate_start%5D=2024-03-01&filter%5Bdate_end%5D=2024-03-31"
                   "&filter%5Brates%5D%5B%5D=3&filter%5Brates%5D%5B%5D=5"
                   "&filter%5Busers%5D%5B%5D=11")
            << QByteArray();
        QTest::newRow("leads, no search text")
            << leads({0, 20, {}, {}, {}, {}})
            << QByteArray(
                   "GET /api/chat/client/offline_messages/?filter%5Boffset%5D=0"
                   "&filter%5Blimit%5D=20&filter%5Btext%5D&filter%5Bdate_type%5D"
                   "&filter%5Bdate_start%5D&filter%5Bdate_end%5D")
            << QByteArray();
        // Query text is form-encoded: each Cyrillic letter is two percent-encoded UTF-8 bytes, so
        // И is %D0%98, a space is a plus sign, and the ampersand is %26, which keeps it from
        // splitting the parameter.
        QTest::newRow("leads, Cyrillic text with spaces")
            << leads({20, 20, QString::fromUtf8("Иван & Co"), QStringLiteral("period"),
                      QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31")})
            << QByteArray(
                   "GET /api/chat/client/offline_messages/?filter%5Boffset%5D=20"
                   "&filter%5Blimit%5D=20"
                   "&filter%5Btext%5D=%D0%98%D0%B2%D0%B0%D0%BD+%26+Co"
                   "&filter%5Bdate_type%5D=period&filter%5Bdate_start%5D=2024-01-01"
                   "&filter%5Bdate_end%5D=2024-01-31")
            << QByteArray();

        QTest::newRow("client") << Send([](ChatApiProvider& c) { return c.getClient(); })
                                << QByteArray("GET /api/chat/client") << QByteArray();
        QTest::newRow("chat info") << Send([](ChatApiProvider& c) { return c.getChatInfo(12); })
                                   << QByteArray("GET /api/chat/client/info/12") << QByteArray();
        QTest::newRow("archived chat")
            << Send([](ChatApiProvider& c) { return c.getChatHistory(13); })
            << QByteArray("GET /api/chat/client/history/info/13") << QByteArray();
        // In a JSON body the Cyrillic text stays as raw UTF-8, without escape sequences.
        QTest::newRow("send to e-mail") << Send([](ChatApiProvider& c) {
            return c.sendToEmail(12, QString::fromUtf8("Ответ"));
        }) << QByteArray("POST /api/chat/client/send_to_email")
                                        << QByteArray("{\"chat_id\":12,\"message\":\"Ответ\"}");
        QTest::newRow("first connect")
            << Send([](ChatApiProvider& c) { return c.firstConnect(12, true, 99); })
            << QByteArray("POST /api/chat/client/first_operator_connect_to_chat")
            << QByteArray("{\"chatId\":12,\"firstOperator\":true,\"userId\":99}");
        QTest::newRow("send to CRM")
            << Send([](ChatApiProvider& c) {
                   // The contact object is placed under data unchanged, so the empty email is sent
                   // as an empty string, not left out.
                   return c.sendToCrm(
                       12, json{{"name", "A"}, {"phone", "1"}, {"email", ""}, {"comment", "c"}});
               })
            << QByteArray("POST /api/chat/client/send_crm")
            << QByteArray(
                   "{\"chat_id\":12,\"data\":{\"name\":\"A\",\"phone\":\"1\",\"email\":\"\","
                   "\"comment\":\"c\"}}");
        QTest::newRow("block") << Send([](ChatApiProvider& c) { return c.visitorBlockIp(12); })
                               << QByteArray("POST /api/chat/client/visitor/block_ip")
                               << QByteArray("{\"chat_id\":12}");
        QTest::newRow("unblock") << Send([](ChatApiProvider& c) { return c.visitorUnblockIp(12); })
                                 << QByteArray("POST /api/chat/client/visitor/unblock_ip")
                                 << QByteArray("{\"chat_id\":12}");
        QTest::newRow("talk") << Send([](ChatApiProvider& c) { return c.visitorTalk(501); })
                              << QByteArray("POST /api/chat/client/visitor/talk")
                              << QByteArray("{\"visitor\":501}");
        QTest::newRow("integration chat") << Send([](ChatApiProvider& c) {
            return c.createIntegrationChat(api::CreateIntegrationChatRequest({12}));
        }) << QByteArray("POST /api/chat/client/history/create_integration_chat")
                                          << QByteArray("{\"chat_id\":12}");
    }
    void requests() {
        QFETCH(Send, send);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        ChatApiProvider chat(m_api.get());
        auto result = runTask(send(chat));
        QVERIFY(result->done);
        // A retry or a second call would fail here. The check also guards first() below, which
        // needs a non-empty list.
        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest& seen = m_server->requests().first();
        QCOMPARE(seen.method + ' ' + seen.target, request);
        // Bytes are compared, so the order of JSON keys counts, and the GET rows prove that no
        // body was sent.
        QCOMPARE(seen.body, body);
    }

    void uploadSendsChatIdThenTheFile() {
        QTemporaryDir dir;
        // The name on disk differs from the attachment's name, so the expected file name and the
        // application/pdf type have to come from the latter.
        const QString path = dir.filePath(QStringLiteral("on-disk.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100'000, 'x'));
        // Closing flushes the buffered bytes; otherwise the upload could read a shorter file.
        file.close();

        ChatApiProvider chat(m_api.get());
        auto result = runTask(chat.uploadFile(
            12, Attachment(QString::fromUtf8("отчёт.pdf"), path, AttachmentType::doc)));
        QVERIFY(result->done);
        const RecordedRequest& seen = m_server->requests().first();
        QCOMPARE(seen.method + ' ' + seen.target, QByteArray("POST /api/chat/client/upload_file"));
        const QByteArray& body = seen.body;
        // indexOf gives -1 for a missing part. A boundary line precedes the first part, so a hit
        // lies above 0, and filePart > chatId then proves both that the file part exists and that
        // it comes later.
        const qsizetype chatId =
            body.indexOf("Content-Disposition: form-data; name=\"chat_id\"\r\n\r\n12\r\n");
        // The search text spans the headers, all 100,000 bytes and the closing line break, so cut
        // or altered content is not found.
        const qsizetype filePart = body.indexOf(
            "Content-Disposition: form-data; name=\"file\"; filename=\"" +
            QString::fromUtf8("отчёт.pdf").toUtf8() +
            "\"\r\nContent-Type: application/pdf\r\n\r\n" + QByteArray(100'000, 'x') + "\r\n");
        QVERIFY(chatId > 0);
        QVERIFY(filePart > chatId);
    }

    void unreadableUploadFailsBeforeSending() {
        ChatApiProvider chat(m_api.get());
        auto result = runTask(chat.uploadFile(
            12, Attachment(QStringLiteral("gone.png"), QStringLiteral("/nonexistent/gone.png"),
                           AttachmentType::image)));
        QVERIFY(result->done);
        // The failure arrives as a stored exception, not as an answer, so it is rethrown to check
        // its type.
        QVERIFY_THROWS_EXCEPTION(UnreadableFileError, std::rethrow_exception(result->error));
        // Gives the server a chance to notice a pending connection; without it, a count of 0 could
        // mean that the event was still waiting.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->connectionCount(), 0);
    }

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<ApiProvider> m_api;
};

QTEST_GUILESS_MAIN(ChatRequestsTest)
#include "tst_chat_requests.moc"
