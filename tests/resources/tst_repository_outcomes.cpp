/*
 * Runs calls of the auth, chat, FCM, user and quick-reply repositories against a scripted local
 * HTTP server and checks what their callers get. One table gives each call's method, path, success
 * body and rule for turning statuses into outcomes. The main test crosses that table with six
 * statuses and two kinds of body, and a second one runs it against servers that give no answer.
 * Results of different data types are flattened to text, so that one comparison fits them all. The
 * remaining tests look at the recorded requests: token, query, body and path. A fresh server and
 * fresh clients are made before each test row, so recorded requests and tokens never carry over.
 */
#include <QtTest>

#include <functional>

#include "ChatFixtures.h"
#include "core/http/ApiProvider.h"
#include "core/http/DataResponse.h"
#include "core/http/NodeApiProvider.h"
#include "domains/auth/resources/AuthRepository.h"
#include "domains/chat/resources/ChatRepository.h"
#include "domains/fast_message/resources/FastMessageRepository.h"
#include "domains/fcm/resources/FcmRepository.h"
#include "domains/user/resources/UserRepository.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "core/util/records/RecordError.h"

using json = nlohmann::ordered_json;
using namespace chat_fixtures;

namespace {

// What a caller can see of a DataResponse, comparable across data types.
struct Outcome {
    // A default Outcome reads as an error; outcomeOf() overwrites it with the response's own
    // status.
    Status status = Status::Error;
    std::optional<QString> message;
    std::optional<EntityErrorResponse> entityError;
    // The data in text form, "null" when the response has none, which is also how the expected
    // rows write it.
    QString data;
};

// Drops the type T by turning the data into text, which lets calls with different results share
// one Run type and one test.
template <class T>
Outcome outcomeOf(const DataResponse<T>& response) {
    Outcome outcome{response.status, response.message, response.entityError,
                    QStringLiteral("null")};
    // The "null" set above stays when there is no data; otherwise a bool result gives "true" and a
    // JSON one its compact text, such as {"online":true}.
    if (response.data)
        outcome.data = data_response_detail::textOf(*response.data);
    return outcome;
}

// The clients a call may go out on: the REST API's and the chat server's.
struct Clients {
    // Both pointers are borrowed. The clients must outlive the tasks started with them.
    ApiProvider* api;
    NodeApiProvider* node;
};

using Run = std::function<QCoro::Task<Outcome>(Clients)>;

// Binds a repository method and its arguments into a Run that needs nothing but the clients. T and
// Args are deduced from the method pointer alone, because decay_t blocks deduction from the
// values; so a plain 12 converts to the parameter's type, and a parameter taken by const reference
// is still stored as a value.
template <class Repository, class T, class... Args>
Run callOf(QCoro::Task<DataResponse<T>> (Repository::*method)(Args...),
           std::decay_t<Args>... args) {
    // The lambda is a coroutine, and its captures live in the closure, not in the coroutine frame.
    // The Run must therefore stay alive until its task has finished; `clients` is a parameter and
    // is copied into the frame.
    return [=](Clients clients) -> QCoro::Task<Outcome> {
        // Called at once so that `if constexpr` can choose the constructor: UserRepository works
        // through the chat server's client, the others take the REST client. The repository ends
        // up a local of the coroutine and so survives its suspensions.
        Repository repository = [&] {
            if constexpr (std::is_same_v<Repository, UserRepository>)
                return UserRepository(
                    UserApiProvider([node = clients.node]() -> NodeApiProvider& { return *node; }));
            else
                return Repository(clients.api);
        }();
        // The method runs on the local repository with the arguments held in the closure, so both
        // are still there when the answer arrives.
        auto call = (repository.*method)(args...);
        DataResponse<T> answer = co_await call;
        co_return outcomeOf(answer);
    };
}

// How a call turns answers into outcomes, from the table of the calls' rules.
enum class Kind {
    // Success on 200; every error "Error"; 422 not read.
    Plain,
    // Success on 200; 422 read; errors carry the status text.
    StatusText,
    // As StatusText, and 201 is a success too.
    Created,
    // As Plain, but an error carries the JSON body's "message".
    BodyMessage,
};

// One row of the table: the request to expect, how to run the call, and what a success looks like.
// The rows fill the fields by position, so a new field or a changed order touches each of them.
struct Call {
    QByteArray method;
    QByteArray path;
    Kind kind;
    Run run;
    // The body of a successful answer, and the data the caller then gets.
    json successBody;
    // Written as outcomeOf() prints it: the record's text, a bare string such as t-1, or "true"
    // for calls that report mere success.
    QString successData;
    // Whether a text body to a success status is still a success (the call reads no body).
    bool readsBody;
};

// Makes the expected data by parsing the same body with the record's own reader, so rows need no
// hand-written record text and follow changes to toString().
template <class R>
QString textOfRecord(const json& body) {
    return R::fromJson(body).toString();
}

// A file for the upload call, kept for the whole run.
QString uploadFile() {
    // Static, so the directory lives until the program ends; the table keeps the path and the file
    // must be there whenever the upload runs.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    QFile file(path);
    // calls() comes through here on each use, not just the first, so an existing file is left
    // alone. The three bytes written match the file_size of 3 in the upload answer.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("png");
    return path;
}

// The table is built on first use and then shared, so iterators from separate calls() belong to
// the same hash and can be compared. QHash has no fixed order: the order of the test rows may
// change between runs, and rows are told apart by name.
const QHash<QString, Call>& calls() {
    // In these initialisers a list of pairs that start with a string becomes an object, while
    // other lists become arrays: {3} is the array [3].
    static const json client = {{"chat_widgets", json::array()},
                                {"chat_widget_settings", json::array()},
                                {"default_settings", json::object()},
                                {"chat_widget_ids_with_integrations", {3}}};
    static const json info = {{"chat_info", kChat}, {"visit", kVisit}};
    static const json upload = {
        {"status", true},         {"file_name", "f.png"},    {"file_original_name", "photo.png"},
        {"file_size", 3},         {"full_path", "/u/f.png"}, {"file_type", "image/png"},
        {"mini_path", "/u/m.png"}};
    // A refusal inside the body is still a successful answer: with status 200 the outcome is
    // Success, and the refusal travels in the data.
    static const json connect = {{"success", false}, {"info", "taken"}};
    static const json history = {{"chat_stat", {{"all", 1}, {"completed", 1}, {"lost", 0}}},
                                 {"chats", {kFireChat}},
                                 {"users", {{"op1", json::object()}}}};
    static const json archived = {{"chat", kFireChat},
                                  {"chat_info", kChat},
                                  {"users", json::object()},
                                  {"chat_messages", {kMessage}},
                                  {"visit", kVisit}};
    // The additional pair of braces makes an array holding one lead; with one pair fewer, the
    // value would be the lead object itself.
    static const json leads = {{"offline_messages", {{{"id", 1}, {"type_form", "callback"}}}},
                               {"quant", 21}};
    // The call unwraps this body: its row expects the inner chat alone, parsed from kChat.
    static const json integration = {{"chat", kChat}};
    // Made anew on each entry, but the table copies it just once, when it is first built.
    const Attachment attachment(QStringLiteral("photo.png"), uploadFile(), AttachmentType::image);
    // Paths are written without the query, as for setOnline, which does send one. Rows whose call
    // reads no body pair an empty object with "true" and readsBody false. The others name the part
    // of the body that reaches the caller: visitorTalk takes "chat-9" out of "key", the sign-in
    // takes "t-1" out of "token".
    static const QHash<QString, Call> table = {
        {QStringLiteral("auth.signIn"),
         {"POST", "/api/auth/login", Kind::StatusText,
          callOf(&AuthRepository::signIn, QStringLiteral("a@b.c"), QStringLiteral("pw"),
                 std::optional<qint64>()),
          json{{"token", "t-1"}}, QStringLiteral("t-1"), true}},
        {QStringLiteral("chat.getClient"),
         {"GET", "/api/chat/client", Kind::Plain, callOf(&ChatRepository::getClient), client,
          textOfRecord<api::ChatClientResponse>(client), true}},
        {QStringLiteral("chat.getChatInfo"),
         {"GET", "/api/chat/client/info/12", Kind::Plain, callOf(&ChatRepository::getChatInfo, 12),
          info, textOfRecord<api::ChatInfoResponse>(info), true}},
        {QStringLiteral("chat.sendToEmail"),
         {"POST", "/api/chat/client/send_to_email", Kind::Plain,
          callOf(&ChatRepository::sendToEmail, 12, QStringLiteral("hi")), json::object(),
          QStringLiteral("true"), false}},
        {QStringLiteral("chat.uploadFile"),
         {"POST", "/api/chat/client/upload_file", Kind::Plain,
          callOf(&ChatRepository::uploadFile, 12, attachment, UploadProgress()), upload,
          textOfRecord<api::FileUploadResponse>(upload), true}},
        {QStringLiteral("chat.firstConnect"),
         {"POST", "/api/chat/client/first_operator_connect_to_chat", Kind::Plain,
          callOf(&ChatRepository::firstConnect, 12, true, 99), connect,
          textOfRecord<api::ChatConnectResponse>(connect), true}},
        {QStringLiteral("chat.getHistoryList"),
         {"GET", "/api/chat/client/history/", Kind::Plain,
          callOf(&ChatRepository::getHistoryList, api::HistoryListRequest({0, 20})), history,
          textOfRecord<api::HistoryListResponse>(history), true}},
        {QStringLiteral("chat.getChatHistory"),
         {"GET", "/api/chat/client/history/info/12", Kind::Plain,
          callOf(&ChatRepository::getChatHistory, 12), archived,
          textOfRecord<api::HistoryShowResponse>(archived), true}},
        {QStringLiteral("chat.getLeadList"),
         {"GET", "/api/chat/client/offline_messages/", Kind::Plain,
          callOf(&ChatRepository::getLeadList, api::LeadListRequest({0, 20})), leads,
          textOfRecord<api::LeadListResponse>(leads), true}},
        {QStringLiteral("chat.sendToCrm"),
         {"POST", "/api/chat/client/send_crm", Kind::Plain,
          callOf(&ChatRepository::sendToCrm, 12, json{{"name", "A"}}), json::object(),
          QStringLiteral("true"), false}},
        {QStringLiteral("chat.visitorBlockIp"),
         {"POST", "/api/chat/client/visitor/block_ip", Kind::Plain,
          callOf(&ChatRepository::visitorBlockIp, 12), json::object(), QStringLiteral("true"),
          false}},
        {QStringLiteral("chat.visitorUnblockIp"),
         {"POST", "/api/chat/client/visitor/unblock_ip", Kind::Plain,
          callOf(&ChatRepository::visitorUnblockIp, 12), json::object(), QStringLiteral("true"),
          false}},
        {QStringLiteral("chat.visitorTalk"),
         {"POST", "/api/chat/client/visitor/talk", Kind::Plain,
          callOf(&ChatRepository::visitorTalk, 501), json{{"key", "chat-9"}},
          QStringLiteral("chat-9"), true}},
        {QStringLiteral("chat.createIntegrationChat"),
         {"POST", "/api/chat/client/history/create_integration_chat", Kind::BodyMessage,
          callOf(&ChatRepository::createIntegrationChat, api::CreateIntegrationChatRequest({12})),
          integration, textOfRecord<api::Chat>(kChat), true}},
        {QStringLiteral("fcm.createToken"),
         {"POST", "/api/chat/client/gcm", Kind::StatusText,
          callOf(&FcmRepository::createToken, QStringLiteral("push")), json::object(),
          QStringLiteral("true"), false}},
        {QStringLiteral("fcm.deleteToken"),
         {"DELETE", "/api/chat/client/gcm", Kind::StatusText,
          callOf(&FcmRepository::deleteToken, QStringLiteral("push")), json::object(),
          QStringLiteral("true"), false}},
        {QStringLiteral("user.setOnline"),
         {"GET", "/operator/setOnline", Kind::Plain,
          callOf(&UserRepository::setOnline, QStringLiteral("op"), qint64(2), qint64(3)),
          json{{"online", true}}, QStringLiteral("{\"online\":true}"), true}},
        {QStringLiteral("fastMessage.create"),
         {"POST", "/api/chat/client/fast_message", Kind::Created,
          callOf(&FastMessageRepository::create,
                 api::FastMessage(api::FastMessageData{{}, 4, {}, 9, 0, QStringLiteral("Hi")})),
          json{{"id", 77},
               {"site_id", 4},
               {"user_id", nullptr},
               {"account_id", 9},
               {"type", 0},
               {"message", "Hi"}},
          QStringLiteral("FastMessage(id: 77, siteId: 4, userId: null, accountId: 9, type: 0, "
                         "message: Hi)"),
          true}},
        {QStringLiteral("fastMessage.update"),
         {"PUT", "/api/chat/client/fast_message/77", Kind::StatusText,
          callOf(&FastMessageRepository::update, qint64(77), QStringLiteral("Hello")),
          json::object(), QStringLiteral("true"), false}},
        {QStringLiteral("fastMessage.remove"),
         {"DELETE", "/api/chat/client/fast_message/77", Kind::StatusText,
          callOf(&FastMessageRepository::remove, qint64(77)), json::object(),
          QStringLiteral("true"), false}},
    };
    return table;
}

// One body serves all kinds: BodyMessage calls pick up "boom", calls that read a 422 pick up the
// field errors, and Plain calls must ignore both.
const json kErrorBody = {{"message", "boom"}, {"errors", {{"email", {"wrong"}}}}};
// Not JSON, so a call that reads its body cannot parse it.
const QByteArray kTextBody = "<html>oops</html>";

}  // namespace

// Makes Status known to Qt's meta-type system, through which QTest stores table columns. The macro
// has to stand outside namespaces.
Q_DECLARE_METATYPE(Status)

class RepositoryOutcomesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row as well as before each plain test, which is why
    // outcomes() can expect exactly one recorded request. The server starts first because both
    // clients get its address when they are built.
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_api = std::make_unique<ApiProvider>(m_server->baseUrl());
        HttpClientOptions node;
        node.baseUrl = m_server->baseUrl();
        m_node = std::make_unique<NodeApiProvider>(node);
    }

    // Stands among the slots but is not run as a test, since Qt Test takes only slots that return
    // void and have no parameters. The pointers hold until the next init().
    Clients clients() { return {m_api.get(), m_node.get()}; }

    // Works out the expected outcome of each call for each status and body. A call gets 11 rows,
    // six statuses times two bodies less the 204 with text, so the 20 calls give 220 rows.
    void outcomes_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("textBody");
        // Expected; `fails` means the call itself fails (the reader rejects the body).
        QTest::addColumn<bool>("fails");
        QTest::addColumn<Status>("outcome");
        QTest::addColumn<QString>("message");  // "null" for none
        // Also holds the text of the entity error in the 422 rows that expect one, as outcomes()
        // compares both through this column.
        QTest::addColumn<QString>("data");

        const QString none = QStringLiteral("null");
        for (auto it = calls().begin(); it != calls().end(); ++it) {
            const Call& call = it.value();
            for (const int status : {200, 201, 204, 401, 422, 500}) {
                for (const bool text : {false, true}) {
                    if (status == 204 && text)
                        continue;  // a 204 carries no body
                    // A 204 is an error for each kind, and so is a 201 outside Created: a 201 to
                    // auth.signIn is expected as Error with the status text of 201. outcomes()
                    // repeats this condition to choose the body, so the two must change together.
                    const bool success =
                        status == 200 || (status == 201 && call.kind == Kind::Created);
                    // Gives names such as "chat.getClient 422 text", unique because key, status
                    // and body together occur once.
                    const QByteArray name = it.key().toUtf8() + ' ' + QByteArray::number(status) +
                                            (text ? " text" : " json");
                    // The values are streamed in the order of the addColumn() calls above.
                    auto row = [&](bool fails, Status outcome, QString message, QString data) {
                        QTest::newRow(name.constData())
                            << it.key() << status << text << fails << outcome << message << data;
                    };
                    const bool statusText =
                        call.kind == Kind::StatusText || call.kind == Kind::Created;
                    // The sign-in never fails towards its caller: an unreadable answer, and a
                    // 422 without field messages, are errors with the status text.
                    const bool signIn = it.key() == QLatin1String("auth.signIn");
                    const QString reason =
                        QString::fromLatin1(ScriptedAnswer::standardReason(status));
                    // Three results for a success status. With text, the sign-in turns the
                    // unreadable body into an error, and other calls that read the body fail with
                    // an exception; for those, outcomes() stops before comparing, so the last
                    // three values are fillers. Whatever is left is a success, even with an HTML
                    // body when the call does not read it.
                    if (success) {
                        if (text && call.readsBody && signIn)
                            row(false, Status::Error, reason, none);
                        else if (text && call.readsBody)
                            row(true, Status::Error, none, none);
                        else
                            row(false, Status::Success, none, call.successData);
                    } else if (status == 422 && signIn && text) {
                        // Has to come before the general 422 case, which would expect an
                        // EntityError here. A sign-in 422 with JSON does fall through to that
                        // case.
                        row(false, Status::Error, reason, none);
                    } else if (status == 422 && statusText) {
                        // The status alone makes it an EntityError; when the body cannot be read,
                        // just its field errors are missing.
                        row(false, Status::EntityError, none,
                            text ? QStringLiteral("EntityErrorResponse(errors: null)")
                                 : QStringLiteral("EntityErrorResponse(errors: {email: [wrong]})"));
                    } else if (statusText) {
                        row(false, Status::Error,
                            QString::fromLatin1(ScriptedAnswer::standardReason(status)), none);
                    } else if (call.kind == Kind::BodyMessage && !text && status != 204) {
                        // Includes 201 and 422, as this kind treats both as ordinary errors. With
                        // text or an empty 204 there is no message to read, and the fixed "Error"
                        // below applies.
                        row(false, Status::Error, QStringLiteral("boom"), none);
                    } else {
                        row(false, Status::Error, QStringLiteral("Error"), none);
                    }
                }
            }
        }
    }

    // Scripts one answer, runs one call and compares the flattened outcome with the row.
    void outcomes() {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(bool, textBody);
        QFETCH(bool, fails);
        QFETCH(Status, outcome);
        QFETCH(QString, message);
        QFETCH(QString, data);

        // On a const QHash, operator[] returns a copy, and binding it to a reference keeps it
        // until the end of the test. Its Run thus outlives the task started below.
        const Call& subject = calls()[call];
        const bool success = status == 200 || (status == 201 && subject.kind == Kind::Created);
        ScriptedAnswer answer =
            textBody ? ScriptedAnswer::text(status, kTextBody)
                     : ScriptedAnswer::json(status, success ? subject.successBody : kErrorBody);
        // The answer was just given the JSON error body, which a 204 may not carry.
        if (status == 204)
            answer.body.clear();
        m_server->on(subject.method, subject.path, answer);

        auto result = runTask(subject.run(clients()));
        QVERIFY(result->done);
        // One call makes one request: an error status, 401 included, must not lead to a repeat.
        QCOMPARE(m_server->requests().size(), 1);
        if (fails) {
            // The task keeps the exception instead of letting it out, so it is thrown again here
            // to check its type.
            QVERIFY_THROWS_EXCEPTION(RecordError, std::rethrow_exception(result->error));
            // A failed task has no value, so the comparisons below must not be reached.
            return;
        }
        QVERIFY2(!result->error, qPrintable(result->errorText()));
        const Outcome& seen = *result->value;
        QCOMPARE(toString(seen.status), toString(outcome));
        QCOMPARE(seen.message.value_or(QStringLiteral("null")), message);
        // An entity error takes precedence over the data, so a 422 row can state its field errors
        // in the data column.
        QCOMPARE(seen.entityError ? seen.entityError->toString() : seen.data, data);
    }

    // The values of `how` select the branch in the test; "certificate" is the one that reaches its
    // final else.
    void noAnswerIsAConnectivityError_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("time-out") << "time-out";
        QTest::newRow("rejected certificate") << "certificate";
    }
    // Runs the whole table with its own server and clients, because each case needs other options
    // than init() sets. Whatever the call's kind, the outcome must be ConnectivityError with
    // neither message nor data.
    void noAnswerIsAConnectivityError() {
        QFETCH(QString, how);
        FakeHttpServer server;
        HttpClientOptions options;
        if (how == QLatin1String("refused")) {
            options.baseUrl = FakeHttpServer::refusingUrl();
        } else if (how == QLatin1String("time-out")) {
            QVERIFY(server.listen());
            // The connection succeeds and the request arrives, but no answer follows, so it is the
            // receive time-out that ends the call.
            server.setFallback(ScriptedAnswer::never());
            options.connectTimeoutMs = 200;
            options.receiveTimeoutMs = 200;
            options.baseUrl = server.baseUrl();
        } else {
            static const auto certificate = SelfSignedCertificate::generate();
            QVERIFY(server.listenTls(certificate));
            // A valid 200 waits behind the certificate: a client that accepted the certificate
            // would get an answer and not a ConnectivityError.
            server.setFallback(ScriptedAnswer::json(200, json::object()));
            options.baseUrl = server.baseUrl();
        }
        ApiProvider api(options.baseUrl, options);
        NodeApiProvider node(options);

        // All calls are started before the first is waited for, so their time-outs run side by
        // side; one after another, 20 calls of 200 ms would take at least 4 seconds.
        QHash<QString, std::shared_ptr<TaskProbe<Outcome>>> results;
        for (auto it = calls().begin(); it != calls().end(); ++it)
            results.insert(it.key(), probe(it->run({&api, &node})));
        for (auto it = results.begin(); it != results.end(); ++it) {
            // Waits by running the event loop, which also lets the other calls proceed, so later
            // entries are often done when their turn comes.
            QTRY_VERIFY_WITH_TIMEOUT(it.value()->done, 10'000);
            QVERIFY2(!it.value()->error, qPrintable(it.key() + it.value()->errorText()));
            QCOMPARE(toString(it.value()->value->status), toString(Status::ConnectivityError));
            // Holds for the StatusText calls too: without an answer there is no status text to
            // quote.
            QVERIFY(!it.value()->value->message);
            QCOMPARE(it.value()->value->data, QStringLiteral("null"));
        }
        // Requests that never got out (a refused connection, a rejected certificate) reached
        // nothing; timed-out ones reached a server that kept silent.
        QCOMPARE(server.requests().isEmpty(), how != QLatin1String("time-out"));
    }

    // The push token belongs in the JSON body of the DELETE; the exact target shows that it is not
    // in the path or query.
    void deleteTokenCarriesTheTokenInTheBody() {
        m_server->on("DELETE", "/api/chat/client/gcm", ScriptedAnswer::json(200, {}));
        m_api->setToken(QStringLiteral("bearer"));
        // The temporary repository lives until the end of the full expression, that is until
        // runTask() has returned.
        auto result = runTask(FcmRepository(m_api.get()).deleteToken(QStringLiteral("push-1")));
        QVERIFY(result->done);
        const RecordedRequest& request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("DELETE"));
        QCOMPARE(request.target, QByteArray("/api/chat/client/gcm"));
        QCOMPARE(request.json(), json({{"token", "push-1"}}));
        // "Bearer" is the scheme the client adds, "bearer" the token set above.
        QCOMPARE(request.header("authorization"), QByteArray("Bearer bearer"));
    }

    // Checks that the two clients share nothing: the REST token is not sent to the chat server,
    // and a 401 from there does not make the REST client signal `unauthorized`.
    void setOnlineGoesToTheChatServerWithoutToken() {
        m_server->on("GET", "/operator/setOnline", ScriptedAnswer::json(401, {}));
        m_api->setToken(QStringLiteral("bearer"));
        QSignalSpy unauthorized(m_api.get(), &ApiProvider::unauthorized);
        // Must be set up before the call. It also makes the log line a requirement, as Qt Test
        // fails a test whose announced message never comes. A matching line is "setOnline
        // 2024-01-05 10:20:30.123".
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(QStringLiteral(
                           "^setOnline \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")));
        // The temporary Run holds the arguments and lives until runTask() returns, which covers
        // the whole task.
        auto result = runTask(callOf(&UserRepository::setOnline, QStringLiteral("k ё"), qint64(12),
                                     qint64(345))(clients()));
        QVERIFY(result->done);
        const RecordedRequest& request = m_server->requests().first();
        // The key is form-encoded: the blank in "k ё" becomes +, and ё becomes its UTF-8 bytes D1
        // 91.
        QCOMPARE(request.target,
                 QByteArray("/operator/setOnline?key=k+%D1%91&serviceId=12&accountId=345"));
        QVERIFY(!request.hasHeader("authorization"));
        QCOMPARE(toString(result->value->status), toString(Status::Error));
        QCOMPARE(unauthorized.size(), 0);
    }

    // Runs create, update and remove in turn on one server and then reads the three requests back
    // in that order; each task is finished before the next starts.
    void quickReplyBodiesAndPaths() {
        // Answers whatever path is asked for. Its body is a readable quick reply for create(),
        // while the other two calls read none.
        m_server->setFallback(
            ScriptedAnswer::json(200, {{"id", 5}, {"type", 1}, {"message", "x"}}));
        // The two empty values are the id and the site id, which the request must send as null and
        // not leave out.
        const api::FastMessage fresh(api::FastMessageData{{}, {}, 8, 9, 1, QStringLiteral("Hi")});
        auto created = runTask(FastMessageRepository(m_api.get()).create(fresh));
        QVERIFY(created->done);
        auto updated = runTask(FastMessageRepository(m_api.get()).update(5, QStringLiteral("Yo")));
        QVERIFY(updated->done);
        auto removed = runTask(FastMessageRepository(m_api.get()).remove(5));
        QVERIFY(removed->done);

        const auto& requests = m_server->requests();
        QCOMPARE(requests.size(), 3);
        // Compares the dumped text, not the parsed JSON, so that the order of the keys and the
        // explicit nulls count as well.
        QCOMPARE(requests[0].json().dump(),
                 std::string("{\"id\":null,\"site_id\":null,\"user_id\":8,\"account_id\":9,"
                             "\"type\":1,\"message\":\"Hi\"}"));
        QCOMPARE(requests[1].method + ' ' + requests[1].target,
                 QByteArray("PUT /api/chat/client/fast_message/5"));
        // An update sends just the new text; the id is in the path.
        QCOMPARE(requests[1].json(), json({{"message", "Yo"}}));
        QCOMPARE(requests[2].method + ' ' + requests[2].target,
                 QByteArray("DELETE /api/chat/client/fast_message/5"));
        QVERIFY(requests[2].body.isEmpty());
    }

private:
    // Declared before the clients and therefore destroyed after them.
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<ApiProvider> m_api;
    std::unique_ptr<NodeApiProvider> m_node;
};

// Runs the tests under a QCoreApplication, which gives the event loop the network needs without a
// display.
QTEST_GUILESS_MAIN(RepositoryOutcomesTest)
#include "tst_repository_outcomes.moc"
