/*
 * Brings an AppController to a signed-in session against a fake HTTP server, fake plug-ins and a
 * hand-driven clock. A test calls setUp(), may then change seed, realOnline or clientSetUp, calls
 * signIn(), and ends with tearDown(). The controllers and plug-ins live in the process-wide
 * Registry, so the raw pointers here hold good between setUp() and tearDown(). SeededStore takes
 * the place of the realtime backend: the factory given to the controller builds it from the seed
 * of that moment. Events are queued, so signIn() and signOut() finish with deliver(), and a test
 * that fires its own event has to call it too.
 */
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <memory>

#include "core/config/AppConfig.h"
#include "core/http/ApiProvider.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "domains/app/controllers/AppController.h"
#include "domains/auth/controllers/AuthController.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDesktopPlugins.h"
#include "support/FakeHttpServer.h"
#include "support/VirtualTime.h"

// A realtime store that the sign-in fills with `seed` users, and whose status writes come back
// as the backend reports them: the own record changes and the store announces it.
class SeededStore final : public DbService {
    Q_OBJECT

public:
    SeededStore(AppSession& session, TimeSource& time, QList<fire::User> seed)
        : DbService(session, time), m_seed(std::move(seed)) {}

    QStringList statusWrites;

    // The one chat widget of the account, served by the signed-in operator.
    static constexpr qint64 kWidget = 7;

    // The users go in without announcements, and widget 7 gets its map of serving operators,
    // {"op-7": true}, before checkCountAllChat() runs, so the count works on the finished seed.
    // The literal key has to equal SignedInFixture::kMe.
    QCoro::Task<> init(QString) override {
        for (const auto& user : std::as_const(m_seed)) addUserWithoutEvents(user);
        UserKeyMap served;
        served.insert(QStringLiteral("op-7"), true);
        createUserKey(kWidget, served);
        checkCountAllChat();
        co_return;
    }

    // Applies nothing but the online flag. An unknown user or fields without "online" end the call
    // before anything is recorded, so statusWrites lists just the writes that changed a known
    // record, for example "op-7=offline".
    QCoro::Task<> updateUser(QString userKey, Json fields) override {
        const auto user = getUser(userKey);
        if (!user || !fields.contains("online"))
            co_return;
        const bool online = fields["online"].get<bool>();
        statusWrites << QStringLiteral("%1=%2").arg(userKey, online ? "online" : "offline");
        updateUserData(user->copyWith([online](fire::User::Data& d) { d.online = online; }));
    }

private:
    // The store's own copy: changing the fixture's seed after the sign-in does not reach a store
    // that already exists.
    QList<fire::User> m_seed;
};

// The signed-in state against a fake REST API and chat server (one fake HTTP server), in
// virtual time, with the desktop plug-ins faked. The operator is "op-7" (id 7, service 5,
// account 3).
class SignedInFixture {
public:
    static inline const QString kMe = QStringLiteral("op-7");

    // The controller and the store are built on *time, so the clock has to outlive them.
    // tearDown() leaves it in place, and the next setUp() replaces it once the registry has been
    // emptied.
    std::unique_ptr<VirtualTime> time;
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<QTemporaryDir> dir;
    // Not owned here, like the plug-in pointers below: the objects belong to the registries, and
    // the pointers dangle from tearDown() until the next setUp().
    AppController* app = nullptr;
    KeyValueStore* keyValues = nullptr;
    FakeKeepAwake* keepAwake = nullptr;
    FakeAnalyticsClient* analytics = nullptr;
    FakeLauncherBadge* badge = nullptr;
    FakeLocalNotifier* notifier = nullptr;
    FakeTrayIcon* tray = nullptr;
    FakeWindowControl* window = nullptr;
    // Turns null by itself when the store is destroyed, so a test can ask whether it still exists
    // after a sign-out.
    QPointer<SeededStore> store;

    // Users that the next sign-in's store holds.
    QList<fire::User> seed;
    qint64 realOnline = 1;
    // Answer body for the client set-up request. signIn() hands it to the server, so a test has to
    // edit it before that call. Tests replace the empty arrays by objects keyed by widget id.
    nlohmann::ordered_json clientSetUp = {
        {"chat_widgets", nlohmann::ordered_json::array()},
        {"chat_widget_settings", nlohmann::ordered_json::array()},
        {"default_settings", {{"message_sound", "message_sound"}}},
        {"chat_widget_ids_with_integrations", nlohmann::ordered_json::array()},
    };

    // Returns false when the server could not listen.
    bool setUp(const QString& analyticsKey = {}) {
        time = std::make_unique<VirtualTime>();
        server = std::make_unique<FakeHttpServer>();
        dir = std::make_unique<QTemporaryDir>();
        // Listening comes first because baseUrl(), used for both the REST and the chat address
        // below, needs the port that the server was given.
        if (!server->listen() || !dir->isValid())
            return false;
        // Default answer to the presence request; a test that needs another one sets it for the
        // same path after setUp() and before the sign-in.
        server->on("GET", "/operator/setOnline",
                   ScriptedAnswer::json(200, nlohmann::ordered_json::object()));

        auto& registry = Registry::instance();
        const QString base = server->baseUrl().toString();
        registry.put(std::make_unique<AppConfig>(
                         QHash<QString, QString>{{AppConfig::kApiBaseUrl, base},
                                                 {AppConfig::kChatServerBaseUrl, base},
                                                 {AppConfig::kAnalyticsKey, analyticsKey}}),
                     {}, true);
        ApiProvider::registerIn(registry, server->baseUrl());
        keyValues = registry.put(
            std::make_unique<KeyValueStore>(dir->filePath(QStringLiteral("app-store.ini"))), {},
            true);

        auto plugins = std::make_unique<PluginRegistry>();
        auto* credentials =
            plugins->add<CredentialStore>("keyring", std::make_unique<FakeCredentialStore>());
        // The plug-in is registered under its interface type, and the cast back to the fake relies
        // on add() returning the very object passed in. The same holds for the casts below.
        keepAwake = static_cast<FakeKeepAwake*>(
            plugins->add<KeepAwake>("wakelock", std::make_unique<FakeKeepAwake>()));
        analytics = static_cast<FakeAnalyticsClient*>(
            plugins->add<AnalyticsClient>("analytics", std::make_unique<FakeAnalyticsClient>()));
        badge = static_cast<FakeLauncherBadge*>(
            plugins->add<LauncherBadge>("app_badge", std::make_unique<FakeLauncherBadge>()));
        notifier = static_cast<FakeLocalNotifier*>(
            plugins->add<LocalNotifier>("local_notifier", std::make_unique<FakeLocalNotifier>()));
        tray = static_cast<FakeTrayIcon*>(
            plugins->add<TrayIcon>("tray_manager", std::make_unique<FakeTrayIcon>()));
        window = static_cast<FakeWindowControl*>(
            plugins->add<WindowControl>("window_manager", std::make_unique<FakeWindowControl>()));
        plugins->add<FileSystemPaths>("path_provider", std::make_unique<FakeFileSystemPaths>(
                                                           dir->filePath(QStringLiteral("tmp"))));
        // Moves just the owner: the plug-in objects stay where they are, so credentials and the
        // pointers taken above remain usable.
        registry.put(std::move(plugins), {}, true);

        registry.put(std::make_unique<AuthController>(credentials), {}, true);
        app = registry.put(std::make_unique<AppController>(*time), {}, true);
        // Runs when the controller asks for a backend, not now, so it reads the seed as the test
        // has set it by then. Ownership goes to the caller; store merely observes.
        app->setBackendFactory([this](bool) {
            auto made = std::make_unique<SeededStore>(*app, *time, seed);
            store = made.get();
            return made;
        });
        return true;
    }

    // The order matters: the registry lets go of its objects, then the pending deferred deletions
    // are carried out at once, and only after that does the server go away. Otherwise an object
    // waiting for deletion could outlast the server or reach into the next test.
    void tearDown() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
    }

    // Signs in and delivers the events of the sign-in (UserAuthEvent among them).
    void signIn() {
        nlohmann::ordered_json user = {
            {"id", 7},
            {"key", kMe.toStdString()},
            {"account_id", 3},
            {"service_id", 5},
            {"email", "anna@example.com"},
            {"name_full", "Anna Petrova"},
            {"logo_path", ""},
            {"role", 2},
            {"real_online", realOnline},
        };
        // Set at each sign-in rather than in setUp(), so that the current realOnline ends up in
        // the answer. The one user object serves both as the own user and as the list of users.
        server->on(
            "GET", "/api/auth/me",
            ScriptedAnswer::json(
                200, {{"user", user},
                      {"users", nlohmann::ordered_json::array({user})},
                      {"service",
                       {{"id", 5}, {"name", "Shop"}, {"logo_path", ""}, {"cabinet_logo_path", ""}}},
                      {"token", "fresh-token"}}));
        server->on("GET", "/api/chat/client", ScriptedAnswer::json(200, clientSetUp));
        ApiProvider::registered().setToken("stored-token");
        // Runs the event loop until the sign-in coroutine has finished; the events that it queued
        // may still be pending, hence the deliver() after it.
        QCoro::waitFor(app->getMe());
        deliver();
    }

    void signOut() {
        QCoro::waitFor(app->logoutTask());
        deliver();
    }

    // Delivers what is queued on the bus, and what its handlers queue in turn.
    void deliver() {
        // A fixed number of passes, not a wait for an idle loop. An HTTP exchange may take longer,
        // which is why tests poll for requests with QTRY_COMPARE_WITH_TIMEOUT.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    int keepAliveRequests() const {
        int n = 0;
        // Each comparison adds 0 or 1. A request counts once the server has received it, even
        // while its answer is still held back.
        for (const auto& r : server->requests()) n += r.path == "/operator/setOnline";
        return n;
    }
};
