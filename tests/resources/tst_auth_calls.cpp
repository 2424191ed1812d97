/*
 * Runs the sign-in and current-operator calls against a local scripted HTTP server and checks what
 * is sent, what is logged and which status, message and data come back. Before a test or data row,
 * init() builds a new server and an ApiProvider bound to its address. A test then scripts an
 * answer, wraps the provider in AuthApiProvider or AuthRepository, and passes the coroutine to
 * runTask, whose result holds done, error and value. The answer must be scripted before the call
 * starts, because the request goes out while the task runs.
 */
#include <QtTest>

#include "core/http/ApiProvider.h"
#include "core/util/records/RecordError.h"
#include "domains/auth/resources/AuthApiProvider.h"
#include "domains/auth/resources/AuthRepository.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

using json = nlohmann::ordered_json;

namespace {

const json kUser = {
    {"id", 1},          {"key", "op1"},        {"account_id", 2},      {"service_id", 3},
    {"email", "a@b.c"}, {"name_full", "Anna"}, {"logo_path", "a.png"}, {"role", 4}};
const json kService = {{"id", 1}, {"name", "S"}, {"logo_path", "l"}, {"cabinet_logo_path", "c"}};

// Wraps a user in a full operator answer. The rows for incomplete operators pass an altered user
// or change one field of the result, so they differ from the accepted answer at a single point.
// The token fresh is the one getMe() expects back.
json operatorData(json user) {
    return {{"user", std::move(user)},
            {"users", json::array()},
            {"service", kService},
            {"token", "fresh"}};
}

// A Qt message handler is a plain function pointer and cannot carry state, so the target list is
// reached through this global. capture() dereferences it unchecked: set it before installing the
// handler.
QStringList* capturedLog = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedLog->append(message);
}

}  // namespace

class AuthCallsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so recorded requests and
    // tokens do not carry over. The server must listen before its address is read for the
    // provider.
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_api = std::make_unique<ApiProvider>(m_server->baseUrl());
    }

    void signInSendsServiceIdOnlyWhenGiven() {
        m_server->on("POST", "/api/auth/login", ScriptedAnswer::json(200, {{"token", "t"}}));
        AuthApiProvider auth(m_api.get());
        auto without = runTask(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), {}));
        QVERIFY(without->done);
        auto with = runTask(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), 7));
        QVERIFY(with->done);
        // Comparing the dumped text shows that service_id is absent, not sent as null, when the
        // optional is empty; with 7 it comes last.
        QCOMPARE(m_server->requests()[0].json().dump(),
                 std::string("{\"email\":\"a@b.c\",\"password\":\"pw\"}"));
        QCOMPARE(m_server->requests()[1].json().dump(),
                 std::string("{\"email\":\"a@b.c\",\"password\":\"pw\",\"service_id\":7}"));
    }

    void failedSignInLogsNeitherPasswordNorToken() {
        QStringList log;
        capturedLog = &log;
        const auto previous = qInstallMessageHandler(capture);
        // Restores the handler on every way out, including the early return of a failed QVERIFY.
        // It is declared after log, so it runs before log is destroyed and no later message
        // reaches a dead list.
        const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });

        m_api->setToken(QStringLiteral("tok-secret"));
        // The scripted answer repeats the password, so the test also covers text that comes back
        // from the server, not just what the client sends.
        m_server->on("POST", "/api/auth/login",
                     ScriptedAnswer::json(422, {{"errors", {{"password", {"hunter2 is wrong"}}}}}));
        AuthApiProvider auth(m_api.get());
        auto rejected =
            runTask(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("hunter2"), {}));
        QVERIFY(rejected->done);

        ApiProvider offline(FakeHttpServer::refusingUrl());
        offline.setToken(QStringLiteral("tok-secret"));
        AuthApiProvider unreachable(&offline);
        auto lost =
            probe(unreachable.signIn(QStringLiteral("a@b.c"), QStringLiteral("hunter2"), {}));
        QTRY_VERIFY(lost->done);

        const QString all = log.join(u'\n');
        // These two lines must be found first: on an empty log the three absence checks below
        // would pass without proving anything.
        QVERIFY2(all.contains(QStringLiteral("POST /auth/login: 422 Unprocessable Entity")),
                 qPrintable(all));
        QVERIFY2(
            all.contains(QStringLiteral("POST /auth/login: no answer (ConnectionRefusedError)")),
            qPrintable(all));
        QVERIFY(!all.contains(QStringLiteral("hunter2")));
        QVERIFY(!all.contains(QStringLiteral("tok-secret")));
        QVERIFY(!all.contains(QStringLiteral("Bearer"), Qt::CaseInsensitive));
    }

    // The status first: only a 200 naming an operator with a key that reads completely counts;
    // every other answer, an unreadable one included, is an Error the caller can act on.
    void getMe_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");

        json withoutKey = kUser;
        withoutKey["key"] = nullptr;
        json withoutToken = operatorData(kUser);
        withoutToken.erase("token");
        const auto text = [](const json& body) {
            return QByteArray::fromStdString(body.dump());
        };
        json longToken = operatorData(kUser);
        // One character over the limit, the shortest length that has to be refused.
        longToken["token"] = std::string(AuthRepository::kMaxTokenLength + 1, 't');
        json emptyToken = operatorData(kUser);
        emptyToken["token"] = "";
        QTest::newRow("200 complete") << 200 << text(operatorData(kUser)) << "Status.Success";
        QTest::newRow("403 complete") << 403 << text(operatorData(kUser)) << "Status.Error";
        QTest::newRow("502 complete") << 502 << text(operatorData(kUser)) << "Status.Error";
        QTest::newRow("200 key null") << 200 << text(operatorData(withoutKey)) << "Status.Error";
        QTest::newRow("500 without user") << 500 << text({{"message", "down"}}) << "Status.Error";
        QTest::newRow("500 page") << 500 << QByteArray("<html>down</html>") << "Status.Error";
        QTest::newRow("200 user null") << 200 << text({{"user", nullptr}}) << "Status.Error";
        QTest::newRow("200 text") << 200 << QByteArray("<html>") << "Status.Error";
        QTest::newRow("200 array") << 200 << text(json::array({1, 2})) << "Status.Error";
        QTest::newRow("200 user not an object") << 200 << text({{"user", "op1"}}) << "Status.Error";
        QTest::newRow("200 operator rejected") << 200 << text(withoutToken) << "Status.Error";
        QTest::newRow("200 token too long") << 200 << text(longToken) << "Status.Error";
        QTest::newRow("200 token empty") << 200 << text(emptyToken) << "Status.Error";
        // The brackets are balanced, so this is well-formed JSON 2000 arrays deep; it has to end
        // as an ordinary Error, not as an exception.
        QTest::newRow("200 nested past the depth cap")
            << 200 << QByteArray(2000, '[') + QByteArray(2000, ']') << "Status.Error";
    }
    void getMe() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        ScriptedAnswer answer = ScriptedAnswer::json(status, {});
        // Replaces the JSON body with the row's raw bytes, so malformed text can be sent too.
        // Bodies that start with an angle bracket are then relabelled as HTML.
        answer.body = body;
        if (body.startsWith('<'))
            answer.headers = {{"Content-Type", "text/html"}};
        m_server->on("GET", "/api/auth/me", answer);
        auto result = runTask(AuthRepository(m_api.get()).getMe());
        QVERIFY(result->done);
        QVERIFY2(!result->error, qPrintable(result->errorText()));
        QCOMPARE(toString(result->value->status), outcome);
        if (result->value->isSuccess()) {
            QCOMPARE(result->value->data->token(), QStringLiteral("fresh"));
            QVERIFY(!result->value->message);
        } else {
            // The message is fixed: the row "500 without user" sends the message down, yet Error
            // is expected.
            QCOMPARE(result->value->message, QStringLiteral("Error"));
        }
    }

    void expiredTokenAtStartSignsOutOnce() {
        m_server->on("GET", "/api/auth/me", ScriptedAnswer::json(401, {{"message", "expired"}}));
        m_api->setToken(QStringLiteral("stored"));
        // The spy must exist before the request, or the signal would be missed. The count of 1
        // rules out both silence and a repeated signal.
        QSignalSpy unauthorized(m_api.get(), &ApiProvider::unauthorized);
        auto me = runTask(AuthRepository(m_api.get()).getMe());
        QVERIFY(me->done);
        QCOMPARE(me->value->message, QStringLiteral("Error"));
        QCOMPARE(unauthorized.size(), 1);
    }

    void signInData_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("data");
        QTest::newRow("token wins over services")
            << QByteArray::fromStdString(json{{"services", {kService}}, {"token", "t"}}.dump())
            << "t";
        QTest::newRow("services in order")
            << QByteArray::fromStdString(json{
                   {"services",
                    {kService,
                     json{{"id", 2}, {"name", "T"}, {"logo_path", ""}, {"cabinet_logo_path", ""}}}}}
                                             .dump())
            << "[Service(id: 1, name: S, logoPath: l, cabinetLogoPath: c), "
               "Service(id: 2, name: T, logoPath: , cabinetLogoPath: )]";
        QTest::newRow("no services") << QByteArray("{\"services\":[]}") << "[]";
        // An answer the sign-in cannot go on with is an Error the form can show.
        QTest::newRow("neither") << QByteArray("{}") << "error";
        QTest::newRow("token not a text") << QByteArray("{\"token\":5}") << "error";
        QTest::newRow("token empty") << QByteArray("{\"token\":\"\"}") << "error";
        QTest::newRow("token too long")
            << QByteArray::fromStdString(
                   json{{"token", std::string(AuthRepository::kMaxTokenLength + 1, 't')}}.dump())
            << "error";
        QTest::newRow("services not a list") << QByteArray("{\"services\":{}}") << "error";
        QTest::newRow("not an object") << QByteArray("[1]") << "error";
    }
    void signInData() {
        QFETCH(QByteArray, body);
        QFETCH(QString, data);
        ScriptedAnswer answer = ScriptedAnswer::json(200, {});
        answer.body = body;
        m_server->on("POST", "/api/auth/login", answer);
        auto result = runTask(
            AuthRepository(m_api.get()).signIn(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QVERIFY(result->done);
        QVERIFY2(!result->error, qPrintable(result->errorText()));
        // Here error is a marker for the row, not text to compare with the data.
        if (data == QLatin1String("error")) {
            QCOMPARE(toString(result->value->status), toString(Status::Error));
            QCOMPARE(result->value->message, QStringLiteral("OK"));
            return;
        }
        // One text column serves both results: a bare token such as t, or a service list in
        // brackets, where an empty list is a success with [].
        QCOMPARE(data_response_detail::textOf(*result->value->data), data);
    }

private:
    // Declared before m_api, so at teardown the provider is destroyed while its server still
    // exists.
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<ApiProvider> m_api;
};

QTEST_GUILESS_MAIN(AuthCallsTest)
#include "tst_auth_calls.moc"
