#include <QtTest>

#include "core/http/ApiProvider.h"
#include "domains/auth/resources/AuthApiProvider.h"
#include "support/FakeHttpServer.h"
#include "support/TaskProbe.h"

using json = nlohmann::ordered_json;

namespace {

QStringList* capturedLog = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedLog->append(message);
}

}  // namespace

class AuthCallsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_api = std::make_unique<ApiProvider>(m_server->baseUrl());
    }

    void signInSendsServiceIdOnlyWhenGiven() {
        m_server->on("POST", "/api/auth/login", ScriptedAnswer::json(200, {{"token", "t"}}));
        AuthApiProvider auth(m_api.get());
        auto without = probe(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), {}));
        QTRY_VERIFY(without->done);
        auto with = probe(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), 7));
        QTRY_VERIFY(with->done);
        QCOMPARE(m_server->requests()[0].json().dump(),
                 std::string("{\"email\":\"a@b.c\",\"password\":\"pw\"}"));
        QCOMPARE(m_server->requests()[1].json().dump(),
                 std::string("{\"email\":\"a@b.c\",\"password\":\"pw\",\"service_id\":7}"));
    }

    void failedSignInLogsNeitherPasswordNorToken() {
        QStringList log;
        capturedLog = &log;
        const auto previous = qInstallMessageHandler(capture);
        const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });

        m_api->setToken(QStringLiteral("tok-secret"));
        m_server->on("POST", "/api/auth/login",
                     ScriptedAnswer::json(422, {{"errors", {{"password", {"hunter2 is wrong"}}}}}));
        AuthApiProvider auth(m_api.get());
        auto rejected = probe(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("hunter2"), {}));
        QTRY_VERIFY(rejected->done);

        ApiProvider offline(FakeHttpServer::refusingUrl());
        offline.setToken(QStringLiteral("tok-secret"));
        AuthApiProvider unreachable(&offline);
        auto lost =
            probe(unreachable.signIn(QStringLiteral("a@b.c"), QStringLiteral("hunter2"), {}));
        QTRY_VERIFY(lost->done);

        const QString all = log.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("POST /auth/login: 422 Unprocessable Entity")),
                 qPrintable(all));
        QVERIFY2(
            all.contains(QStringLiteral("POST /auth/login: no answer (ConnectionRefusedError)")),
            qPrintable(all));
        QVERIFY(!all.contains(QStringLiteral("hunter2")));
        QVERIFY(!all.contains(QStringLiteral("tok-secret")));
        QVERIFY(!all.contains(QStringLiteral("Bearer"), Qt::CaseInsensitive));
    }

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<ApiProvider> m_api;
};

QTEST_GUILESS_MAIN(AuthCallsTest)
#include "tst_auth_calls.moc"
