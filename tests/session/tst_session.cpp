/*
 * Runs the application and authentication controllers through sign-in, start-up failures, pushes
 * and sign-out, and checks the route, the registered backend, the events and the stored token.
 * start() wires them to the HTTP server and the fakes and feeds one log, so the order of effects
 * across them can be compared. Answers are scripted with answerSignIn() before signIn() starts the
 * work. Timers and delayed answers follow a virtual clock that a test advances, while network
 * traffic and queued events need the event loop and are waited for in real time.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "SessionFixture.h"
#include "core/app_routes/Navigator.h"
#include "core/config/AppConfig.h"
#include "core/crash/CrashReporter.h"
#include "core/crash/SentryCrashReporter.h"
#include "core/http/ApiProvider.h"
#include "core/infrastructure/firebase/client/CloudApp.h"
#include "core/infrastructure/socketio/SocketIoError.h"
#include "core/language/LocaleKeys.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/controllers/StartupRetry.h"
#include "domains/auth/controllers/AuthController.h"
#include "domains/auth/events/UserAuthEvent.h"
#include "domains/auth/events/UserLogoutEvent.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeHttpServer.h"
#include "support/FakePushMessaging.h"
#include "support/RecordingFeedback.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

namespace {

using Json = nlohmann::ordered_json;

// Keeps reports as "where: message", so a test can check the place by its prefix.
class RecordingCrashReporter final : public CrashReporter {
public:
    QStringList reports;
    void capture(const QString& message, const QString& where) override {
        reports << where + QStringLiteral(": ") + message;
    }
};

}  // namespace

// AppController and AuthController against the fake REST server, with a fake backend
// factory, fake push messaging and a fake credential store.
class TstSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> server;
    // The controllers, the backends and the server refer to this clock, so it is replaced in
    // init(), after cleanup() has removed all of them.
    std::unique_ptr<VirtualTime> time;
    // These pointers are borrowed from the registry and go stale when it is cleared; start() sets
    // them anew. crashes is null when a test registered a reporter of another type beforehand.
    FakeCredentialStore* store = nullptr;
    FakePushMessaging* push = nullptr;
    RecordingCrashReporter* crashes = nullptr;
    RecordingFeedback* feedback = nullptr;
    // Thrown by the next backend that is made, and by that one alone.
    std::exception_ptr nextInitFailure;
    AuthController* auth = nullptr;
    AppController* app = nullptr;
    QStringList log;
    QList<bool> factoryFlags;
    // QPointer turns null when a backend is deleted, which lets a test see the deletion without
    // owning the object.
    QList<QPointer<FakeDbService>> bases;
    int authEvents = 0;
    int logoutEvents = 0;
    EventBus::Subscription authSub, logoutSub;

    // Can run a second time in one test, once the registry has been cleared, to wire everything to
    // another address or around another crash reporter. restBase goes into both the configuration
    // and the API client.
    void start(const QUrl& restBase) {
        auto& registry = Registry::instance();
        registry.put(std::make_unique<AppConfig>(QHash<QString, QString>{
                         {AppConfig::kApiBaseUrl, restBase.toString()},
                         {AppConfig::kCloudApiKey, "configured-key"},
                         {AppConfig::kCloudDatabaseUrl, "https://db.example"}}),
                     {}, true);
        ApiProvider::registerIn(registry, restBase);
        auto plugins = std::make_unique<PluginRegistry>();
        push = static_cast<FakePushMessaging*>(
            plugins->add<PushMessaging>("push", std::make_unique<FakePushMessaging>()));
        store = static_cast<FakeCredentialStore*>(
            plugins->add<CredentialStore>("keyring", std::make_unique<FakeCredentialStore>()));
        store->onWrite = [this](const QString& key, const QString& value) {
            log << QStringLiteral("store:%1=%2").arg(key, value);
        };
        registry.put(std::move(plugins), {}, true);
        // Keep-first: a test that registered a reporter of its own keeps it.
        crashes = dynamic_cast<RecordingCrashReporter*>(
            registry.put<CrashReporter>(std::make_unique<RecordingCrashReporter>(), {}, true));
        feedback = static_cast<RecordingFeedback*>(
            registry.put<Feedback>(std::make_unique<RecordingFeedback>(), {}, true));

        connect(&Navigator::to(), &Navigator::routeChanged, this,
                [this] { log << QStringLiteral("route:") + Navigator::to().currentRoute(); });
        auth = registry.put(std::make_unique<AuthController>(store), {}, true);
        app = registry.put(std::make_unique<AppController>(*time), {}, true);
        // Replaces the making of a real backend: the flag the controller decided on is recorded,
        // and a fake is returned whatever it is.
        app->setBackendFactory([this](bool useLocalBase) {
            factoryFlags << useLocalBase;
            auto base = std::make_unique<FakeDbService>(*app, *time, &log);
            // std::exchange takes the failure and leaves null, so a later sign-in gets a backend
            // that starts.
            base->initFailure = std::exchange(nextInitFailure, nullptr);
            bases << base.get();
            return base;
        });
        authSub = app->eventBus().on<UserAuthEvent>([this](const UserAuthEvent& e) {
            ++authEvents;
            log << QStringLiteral("auth:%1/%2").arg(e.user.email(), e.service.name());
        });
        logoutSub = app->eventBus().on<UserLogoutEvent>([this](const UserLogoutEvent&) {
            ++logoutEvents;
            log << QStringLiteral("logout");
        });
        connect(server.get(), &FakeHttpServer::requestReceived, this,
                [this](const RecordedRequest& r) {
                    log << QString::fromLatin1(r.method + ' ' + r.path);
                });
    }

    // Scripts what a sign-in and a sign-out ask for. Scripting the same request again replaces the
    // answer, so a test can call this first and then change one of them.
    void answerSignIn(const Json& account = Json{{"use_local_base", false}}) {
        server->on("GET", "/api/auth/me", ScriptedAnswer::json(200, operatorData(account)));
        server->on("GET", "/api/chat/client", ScriptedAnswer::json(200, clientSetUp()));
        server->on("POST", "/api/chat/client/gcm", ScriptedAnswer::json(200, Json::object()));
        server->on("DELETE", "/api/chat/client/gcm", ScriptedAnswer::json(200, Json::object()));
    }

    void signIn() {
        // A successful sign-in replaces this token with "fresh-token" from the operator answer, so
        // a test can tell the two apart.
        ApiProvider::registered().setToken("stored-token");
        QCoro::waitFor(app->getMe());
        QCoreApplication::processEvents();
    }

    QString route() const { return Navigator::to().currentRoute(); }
    DbService* registeredBase() const { return Registry::instance().find<DbService>("db"); }
    int requestsTo(const QByteArray& method, const QByteArray& path) const {
        int n = 0;
        for (const auto& r : server->requests()) n += r.method == method && r.path == path;
        return n;
    }

private slots:
    void init() {
        log.clear();
        factoryFlags.clear();
        bases.clear();
        authEvents = logoutEvents = 0;
        time = std::make_unique<VirtualTime>();
        server = std::make_unique<FakeHttpServer>();
        // With this clock an answer's delayMs passes when a test advances the time, not by
        // waiting.
        server->setTimeSource(time.get());
        QVERIFY(server->listen());
        start(server->baseUrl());
    }

    void cleanup() {
        // The subscriptions end before the registry destroys the controller that owns the bus.
        authSub.cancel();
        logoutSub.cancel();
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
    }

    void chosenBackend_data() {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<bool>("useLocalBase");
        // JSON true selects the local base; the number 1 is not taken for true, and a missing
        // account counts as false.
        QTest::newRow("true") << QByteArray("{\"use_local_base\": true}") << true;
        QTest::newRow("false") << QByteArray("{\"use_local_base\": false}") << false;
        QTest::newRow("not a bool") << QByteArray("{\"use_local_base\": 1}") << false;
        QTest::newRow("no account") << QByteArray("null") << false;
    }
    void chosenBackend() {
        QFETCH(QByteArray, account);
        QFETCH(bool, useLocalBase);
        answerSignIn(Json::parse(account.toStdString()));
        signIn();
        QCOMPARE(factoryFlags, QList<bool>{useLocalBase});
        QVERIFY(registeredBase());
        QCOMPARE(registeredBase(), bases.value(0).data());
        QCOMPARE(bases.value(0)->token, "fresh-token");
    }

    void signInEffectsComeInOrder() {
        answerSignIn();
        signIn();
        // The event is delivered last, so once it has arrived the log is complete.
        QTRY_COMPARE_WITH_TIMEOUT(authEvents, 1, 1000);
        // The fresh token is saved before the client set-up is requested, the backend starts
        // before the chats open, and the sign-in is announced when the chats are already shown.
        QCOMPARE(log,
                 QStringList({"GET /api/auth/me", "store:token=fresh-token", "GET /api/chat/client",
                              "engine:init", "route:/chats/my", "auth:anna@example.com/Shop"}));
        QCOMPARE(ApiProvider::registered().token(), std::optional<QString>("fresh-token"));
        QVERIFY(app->appData());
        QVERIFY(app->client());
    }

    void operatorDataErrorGoesToTheSignIn() {
        Json me = operatorData(Json{{"use_local_base", false}});
        // A null key makes an otherwise complete 200 answer unreadable.
        me["user"]["key"] = nullptr;
        server->on("GET", "/api/auth/me", ScriptedAnswer::json(200, me));
        Navigator::to().offAllNamed("/splash");
        signIn();
        QCOMPARE(route(), "/login");
        QCOMPARE(app->appData(), nullptr);
        QVERIFY(factoryFlags.isEmpty());
        // The sign-in stops at the operator: neither a client request nor a backend follows.
        QCOMPARE(requestsTo("GET", "/api/chat/client"), 0);
        QCOMPARE(feedback->toasts, QStringList{LocaleKeys::error() + '|' + LocaleKeys::tryLater()});
    }

    // Whatever the service answers, the operator ends up somewhere to act, told why.
    void unusableOperatorAnswersGoToTheSignInWithAMessage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // The body is a good operator, so the 403 row shows that the status counts even when the
        // body could be read.
        const QByteArray complete =
            QByteArray::fromStdString(operatorData(Json{{"use_local_base", false}}).dump());
        QTest::newRow("500 page") << 500 << QByteArray("<html>down</html>")
                                  << QByteArray("text/html");
        QTest::newRow("502 page") << 502 << QByteArray("<html>gateway</html>")
                                  << QByteArray("text/html");
        QTest::newRow("403 with an operator") << 403 << complete << QByteArray("application/json");
        QTest::newRow("200 not an object")
            << 200 << QByteArray("[1,2]") << QByteArray("application/json");
        QTest::newRow("200 page") << 200 << QByteArray("<html/>") << QByteArray("text/html");
        QTest::newRow("200 empty") << 200 << QByteArray() << QByteArray("application/json");
    }
    void unusableOperatorAnswersGoToTheSignInWithAMessage() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        ScriptedAnswer answer = ScriptedAnswer::json(status, Json::object());
        answer.body = body;
        answer.headers = {{"Content-Type", contentType}};
        server->on("GET", "/api/auth/me", answer);
        Navigator::to().offAllNamed("/splash");
        signIn();
        QCOMPARE(route(), "/login");
        QCOMPARE(app->appData(), nullptr);
        // An answer arrived, however useless, so the retry for a lost connection must stay idle;
        // nor is it reported as a crash.
        QVERIFY(!app->startupRetry()->noConnection());
        QCOMPARE(feedback->toasts.size(), 1);
        QVERIFY(crashes->reports.isEmpty());
    }

    // No answer at all: the splash stays, says so, tries again by itself after a growing delay,
    // and offers a retry at once and a sign-out.
    void noAnswerKeepsTheSplashSaysSoAndRetries() {
        // init() has already wired the working server, so everything is cleared and wired again to
        // an address that refuses connections.
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        start(FakeHttpServer::refusingUrl());
        StartupRetry* retry = app->startupRetry();

        Navigator::to().offAllNamed("/splash");
        QCOMPARE(Navigator::to().pageProperties().value("startup").value<StartupRetry*>(), retry);
        signIn();
        QCOMPARE(route(), "/splash");
        QVERIFY(retry->noConnection());
        QCOMPARE(retry->attempts(), 1);
        QVERIFY(retry->isRetryScheduled());
        QCOMPARE(app->appData(), nullptr);
        QVERIFY(!registeredBase());
        QCOMPARE(authEvents, 0);
        QVERIFY(feedback->toasts.isEmpty());

        // The first retry comes after about 2 s, by itself.
        time->advance(StartupRetry::kFirstDelayMs * 6 / 5);
        // The clock has moved a fifth beyond the first delay, which leaves room for a delay that
        // is not exact. The call itself still goes over a real socket, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(retry->attempts(), 2, 5000);
        QVERIFY(retry->isRetryScheduled());
        retry->retryNow();
        QTRY_COMPARE_WITH_TIMEOUT(retry->attempts(), 3, 5000);

        // Signing out ends the waiting: no retry stays scheduled and the stored token is gone.
        retry->signOut();
        QTRY_COMPARE_WITH_TIMEOUT(route(), "/login", 2000);
        QVERIFY(!retry->noConnection());
        QVERIFY(!retry->isRetryScheduled());
        QVERIFY(!store->values.contains("token"));
    }

    void aServiceThatAnswersAgainEndsTheWait() {
        answerSignIn();
        Navigator::to().offAllNamed("/splash");
        ApiProvider::registered().setToken("stored-token");
        StartupRetry* retry = app->startupRetry();
        retry->noAnswer();  // as after a first call that got nothing
        QVERIFY(retry->noConnection());
        // The longest delay covers the first one, whatever its exact length.
        time->advance(StartupRetry::kMaxDelayMs);
        QTRY_COMPARE_WITH_TIMEOUT(route(), "/chats/my", 5000);
        QVERIFY(!retry->noConnection());
        QCOMPARE(retry->attempts(), 0);
    }

    // The live link that cannot be opened while signing in: the splash says so; a link lost
    // while loading retries the whole sign-in, anything else goes to the sign-in screen.
    void theEngineFailingToStartNeverStrandsTheSplash_data() {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("link lost") << true;
        QTest::newRow("unreadable load") << false;
    }
    void theEngineFailingToStartNeverStrandsTheSplash() {
        QFETCH(bool, linkLost);
        answerSignIn();
        // The exception reaches the backend through the factory and is thrown from its init(). A
        // lost link can be tried again; the runtime_error stands for data that cannot be loaded.
        nextInitFailure = linkLost ? std::make_exception_ptr(SocketIoError(
                                         SocketIoError::Kind::LinkLost, "socket link lost"))
                                   : std::make_exception_ptr(std::runtime_error("not a map"));
        Navigator::to().offAllNamed("/splash");
        signIn();
        // A backend that failed to start must not stay registered, and no operator data may remain
        // either.
        QVERIFY(!registeredBase());
        QCOMPARE(app->appData(), nullptr);
        QCOMPARE(crashes->reports.size(), 1);
        QVERIFY(crashes->reports.first().startsWith("AppController.iniApp"));
        if (linkLost) {
            QCOMPARE(route(), "/splash");
            QVERIFY(app->startupRetry()->noConnection());
            QVERIFY(app->startupRetry()->isRetryScheduled());
        } else {
            QCOMPARE(route(), "/login");
            QCOMPARE(feedback->toasts.size(), 1);
        }
    }

    void unreadableClientSetUpIsReportedAndTheSignInGoesOn() {
        answerSignIn();
        // "chat_widgets" is a text where a collection belongs, so the set-up cannot be read
        // although the status is 200.
        server->on("GET", "/api/chat/client",
                   ScriptedAnswer::json(200, Json{{"chat_widgets", "not a map"}}));
        signIn();
        QCOMPARE(route(), "/chats/my");
        QCOMPARE(app->client(), nullptr);
        QVERIFY(registeredBase());
        QCOMPARE(crashes->reports.size(), 1);
        QVERIFY(crashes->reports.first().startsWith("AppController.getClient"));
        QTRY_COMPARE_WITH_TIMEOUT(authEvents, 1, 1000);
    }

    void signOutWithAFailingPushClientAndNoStore() {
        // No operator has signed in here. The stored token must still be removed although push
        // messaging fails, and with nobody signed in there is no sign-out to announce.
        push->failing = true;
        store->values.insert("token", "expired");
        Navigator::to().offAllNamed("/splash");
        QCoro::waitFor(app->logoutTask());
        QCoreApplication::processEvents();
        QCOMPARE(route(), "/login");
        QVERIFY(!store->values.contains("token"));
        QCOMPARE(logoutEvents, 0);

        // A second sign-out does the same again and still announces nothing.
        QCoro::waitFor(app->logoutTask());
        QCoreApplication::processEvents();
        QCOMPARE(route(), "/login");
        // Both sign-outs removed the key, the second although it was already gone.
        QCOMPARE(store->removals, 2);
        QCOMPARE(logoutEvents, 0);
    }

    void signOutAfterSignInTearsEverythingDown() {
        answerSignIn();
        // With a messaging token present, the sign-out sends a DELETE that carries it.
        push->messaging = "messaging-token";
        signIn();
        // Taken before the sign-out, to follow the backend until it is deleted; the deletion may
        // come after logoutTask() has ended, so it is waited for.
        QPointer<FakeDbService> base = bases.value(0);
        QCoro::waitFor(app->logoutTask());
        QTRY_COMPARE_WITH_TIMEOUT(logoutEvents, 1, 1000);
        QCOMPARE(route(), "/login");
        QVERIFY(!registeredBase());
        QTRY_VERIFY_WITH_TIMEOUT(base.isNull(), 1000);
        QCOMPARE(app->appData(), nullptr);
        QCOMPARE(app->client(), nullptr);
        QCOMPARE(requestsTo("DELETE", "/api/chat/client/gcm"), 1);
        QCOMPARE(server->requests().last().json().dump(),
                 Json({{"token", "messaging-token"}}).dump());
        QVERIFY(!store->values.contains("token"));
        // The REST client keeps its token until the next sign-in replaces it.
        QCOMPARE(ApiProvider::registered().token(), std::optional<QString>("fresh-token"));
    }

    void signOutWhileTheClientSetUpLoadsWins() {
        answerSignIn();
        ScriptedAnswer slow = ScriptedAnswer::json(200, clientSetUp());
        // These 5000 ms pass on the virtual clock, which holds the sign-in at this request for as
        // long as the test needs.
        slow.delayMs = 5000;
        server->on("GET", "/api/chat/client", slow);
        ApiProvider::registered().setToken("stored-token");
        // probe() starts the task without waiting for it, so the sign-in and the sign-out can
        // overlap.
        auto signingIn = probe(app->getMe());
        // Once the request has reached the server, the sign-in is known to be suspended between
        // operator and backend.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("GET", "/api/chat/client"), 1, 2000);

        auto signingOut = probe(app->logoutTask());
        QTRY_VERIFY_WITH_TIMEOUT(signingOut->done, 2000);
        // The late answer is released after the sign-out has ended; the resumed sign-in has to
        // notice that and stop before it makes a backend or changes the route.
        time->advance(5000);
        QTRY_VERIFY_WITH_TIMEOUT(signingIn->done, 2000);
        QCoreApplication::processEvents();

        QCOMPARE(route(), "/login");
        QVERIFY(!registeredBase());
        QVERIFY(factoryFlags.isEmpty());
        QCOMPARE(app->appData(), nullptr);
        QCOMPARE(app->client(), nullptr);
        QVERIFY(logoutEvents <= 1);
        QCOMPARE(authEvents, 0);
        QVERIFY(!log.contains("route:/chats/my"));
    }

    void signOutWhileTheOperatorLoadsWins() {
        answerSignIn();
        ScriptedAnswer slow = ScriptedAnswer::json(200, operatorData(Json::object()));
        slow.delayMs = 5000;
        server->on("GET", "/api/auth/me", slow);
        // Overlaps one step earlier than the test above: the operator is not known yet, so there
        // is nothing to announce in either direction.
        auto signingIn = probe(app->getMe());
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("GET", "/api/auth/me"), 1, 2000);
        QCoro::waitFor(app->logoutTask());
        time->advance(5000);
        QTRY_VERIFY_WITH_TIMEOUT(signingIn->done, 2000);
        QCoreApplication::processEvents();
        QCOMPARE(route(), "/login");
        QCOMPARE(app->appData(), nullptr);
        QCOMPARE(requestsTo("GET", "/api/chat/client"), 0);
        // Both counts start at zero and only grow, so a sum of zero means that neither event
        // arrived.
        QCOMPARE(authEvents + logoutEvents, 0);
    }

    void concurrentUnauthorizedAnswersSignOutOnce() {
        answerSignIn();
        signIn();
        // Three client requests come back with 401, and the sign-out's own DELETE does too;
        // together they must lead to one sign-out.
        server->on("GET", "/api/chat/client", ScriptedAnswer::json(401, Json::object()));
        server->on("DELETE", "/api/chat/client/gcm", ScriptedAnswer::json(401, Json::object()));
        push->messaging = "messaging-token";
        const int removalsBefore = store->removals;
        auto a = probe(app->getClient());
        auto b = probe(app->getClient());
        auto c = probe(app->getClient());
        QTRY_VERIFY_WITH_TIMEOUT(a->done && b->done && c->done, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(route(), "/login", 2000);
        QTRY_COMPARE_WITH_TIMEOUT(logoutEvents, 1, 1000);
        QTest::qWait(50);  // a second sign-out would have started by now
        QCOMPARE(logoutEvents, 1);
        QCOMPARE(store->removals - removalsBefore, 1);
        QCOMPARE(requestsTo("DELETE", "/api/chat/client/gcm"), 1);
        QVERIFY(!registeredBase());
    }

    void anOpenedPushShowsTheSplashThenTheWorkspace() {
        answerSignIn();
        signIn();
        QCOMPARE(route(), "/chats/my");
        push->open({{"chatId", "chat-1"}, {"type", "new_message"}});
        QCOMPARE(route(), "/splash");
        // At 999 ms the splash still stands; the next millisecond makes it 1000 and opens the
        // workspace.
        time->advance(999);
        QCOMPARE(route(), "/splash");
        time->advance(1);
        QCOMPARE(route(), "/home");
        QVERIFY(app->hasPushMessage());
    }

    void aPushWithoutBothTextsIsIgnored_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("no type") << QVariantMap{{"chatId", "chat-1"}};
        QTest::newRow("no chat") << QVariantMap{{"type", "new_message"}};
        QTest::newRow("type not a text") << QVariantMap{{"chatId", "chat-1"}, {"type", 3}};
    }
    void aPushWithoutBothTextsIsIgnored() {
        QFETCH(QVariantMap, data);
        // The same data is offered both ways: as the push that started the application and as one
        // opened while it runs.
        push->initial = data;
        answerSignIn();
        signIn();
        push->open(data);
        // Twice the 1000 ms that a valid push waits, so a timer started by mistake would have
        // fired.
        time->advance(2000);
        QCOMPARE(route(), "/chats/my");
        QVERIFY(!app->hasPushMessage());
    }

    void aPushThatStartedTheApplicationLeadsToTheWorkspace() {
        push->initial = QVariantMap{{"chatId", "chat-1"}, {"type", "new_message"}};
        answerSignIn();
        signIn();
        // The splash stands for 1000 ms although the sign-in goes through and is announced as
        // usual.
        QCOMPARE(route(), "/splash");
        time->advance(1000);
        QCOMPARE(route(), "/home");
        QTRY_COMPARE_WITH_TIMEOUT(authEvents, 1, 1000);
    }

    void aSecondSignInReusesTheCloudApplications() {
        answerSignIn();
        push->device = "device-token";
        signIn();
        CloudApp* first = CloudApp::defaultApp();
        QVERIFY(first);
        QCOMPARE(first->options().apiKey, "configured-key");  // the shipped document is empty
        QCoro::waitFor(app->logoutTask());
        signIn();

        QCOMPARE(CloudApp::defaultApp(), first);
        // The push core is initialised once and the starting push is asked for once, whereas the
        // backend is made anew and the device token sent again for each sign-in.
        QCOMPARE(push->coreInitializations.size(), 1);
        QCOMPARE(push->coreInitializations.first().apiKey, "configured-key");
        QCOMPARE(push->calls.count("initialMessage"), 1);
        QCOMPARE(requestsTo("POST", "/api/chat/client/gcm"), 2);  // the device token, each time
        QCOMPARE(factoryFlags.size(), 2);

        // The opened-push listener is connected once: one push, one timer.
        push->open({{"chatId", "chat-1"}, {"type", "new_message"}});
        // A listener connected at both sign-ins would have started two timers.
        QCOMPARE(time->activeTimers(), 1);
    }

    void aCloudCoreThatFailsIsTriedAgainAtTheNextSignIn() {
        answerSignIn();
        push->coreFailures = 1;
        ApiProvider::registered().setToken("stored-token");
        Navigator::to().offAllNamed("/splash");
        auto failed = probe(app->getMe());
        QTRY_VERIFY_WITH_TIMEOUT(failed->done, 2000);
        // The task ends normally: the error is handled inside getMe() and goes to the crash
        // reporter.
        QVERIFY(!failed->error);
        // An error in the engine's start ends the sign-in: reported, and the sign-in screen
        // says so rather than leaving the splash for good.
        QCOMPARE(route(), "/login");
        QCOMPARE(crashes->reports.size(), 1);
        QVERIFY(crashes->reports.first().contains("cloud core refused the options"));
        QVERIFY(!registeredBase());
        QCOMPARE(CloudApp::defaultApp(), nullptr);

        signIn();
        // A failed core is not remembered as done, so the second sign-in initialises it again.
        QCOMPARE(push->coreInitializations.size(), 2);
        QVERIFY(CloudApp::defaultApp());
        QCOMPARE(route(), "/chats/my");
    }

    void aPushTimerDoesNotOpenTheWorkspaceAfterSignOut() {
        answerSignIn();
        signIn();
        // Starts the 1000 ms timer, which the sign-out overtakes; the advance below would
        // otherwise open the workspace from the sign-in screen.
        push->open({{"chatId", "chat-1"}, {"type", "new_message"}});
        QCoro::waitFor(app->logoutTask());
        time->advance(1000);
        QCOMPARE(route(), "/login");
    }

    void startWithAStoredTokenSignsIn() {
        answerSignIn();
        store->values.insert("token", "stored-token");
        QCoro::waitFor(auth->init());
        QTRY_COMPARE_WITH_TIMEOUT(route(), "/chats/my", 2000);
        // The stored token authorises the first request, then the one from the answer takes its
        // place in the store.
        QCOMPARE(server->requests().first().header("Authorization"), "Bearer stored-token");
        QCOMPARE(log.first(), "route:/splash");
        QCOMPARE(store->values.value("token"), "fresh-token");
    }

    void startWithoutATokenShowsTheSignIn_data() {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("empty keyring") << true;
        QTest::newRow("no keyring") << false;
    }
    void startWithoutATokenShowsTheSignIn() {
        QFETCH(bool, keyring);
        // An empty store and an unavailable one lead to the same place, without any request.
        store->available = keyring;
        QCoro::waitFor(auth->init());
        QCOMPARE(route(), "/login");
        QVERIFY(server->requests().isEmpty());
    }

    void withoutAKeyringTheSignInLastsForTheSession() {
        store->available = false;
        answerSignIn();
        QCoro::waitFor(auth->loggedIn("typed-in-token"));
        QCOMPARE(route(), "/chats/my");
        // Nothing could be saved, so the store stays empty and the token is kept in the API client
        // for this run.
        QVERIFY(store->values.isEmpty());
        QCOMPARE(ApiProvider::registered().token(), std::optional<QString>("fresh-token"));
    }

    void crashReportsNameTheSignedInOperatorOnly() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Registered before start(), which keeps an existing reporter; the recording one is
        // dropped and crashes is null in this test.
        auto* reporter = Registry::instance().put<CrashReporter>(
            std::make_unique<SentryCrashReporter>(SentryCrashReporter::Options{}), {}, true);
        start(server->baseUrl());
        // Builds an envelope on demand with the same id and message, so apart from the time the
        // operator is what changes between calls.
        const auto envelope = [&] {
            return static_cast<SentryCrashReporter*>(reporter)->buildEnvelope(
                "boom", "test", "0123456789abcdef0123456789abcdef",
                QDateTime::currentDateTimeUtc());
        };
        QVERIFY(!envelope().contains("anna@example.com"));
        answerSignIn();
        signIn();
        QVERIFY(envelope().contains("anna@example.com"));
        QVERIFY(envelope().contains("\"7\""));
        QCoro::waitFor(app->logoutTask());
        QVERIFY(!envelope().contains("anna@example.com"));
    }
};

QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
