/*
 * Drives the QML sign-in page with synthetic keys and mouse clicks while an HTTP server inside the
 * test answers its requests. init() registers the API client, package info, feedback and settings
 * store and installs the route; showLoginPage() then navigates and loads the page into a window.
 * Tests script an answer first, act on the page next, and wait for the loader count, a label or
 * the route, because the sign-in runs asynchronously. cleanup() takes the page down before the
 * registered objects and the server.
 */
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "core/app_routes/Navigator.h"
#include "core/http/ApiProvider.h"
#include "core/language/LocaleKeys.h"
#include "core/language/Localization.h"
#include "core/platform/AppPackageInfo.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/feedback/Feedback.h"
#include "domains/auth/controllers/AuthController.h"
#include "screens_desktop/auth/LoginController.h"
#include "screens_desktop/auth/LoginRoute.h"
#include "support/FakeHttpServer.h"
#include "support/PageView.h"

namespace {

using Json = nlohmann::ordered_json;

// Counts loaders and keeps toasts, so a test can tell when an attempt has ended and what was said
// outside the page.
class FakeFeedback final : public Feedback {
public:
    int opened = 0;
    int closed = 0;
    QStringList toasts;
    void dToast(const QString& title, const std::optional<QString>& subtitle, ToastTypes) override {
        // Title and subtitle are joined by a bar; a toast without a subtitle ends in the bar.
        toasts << title + u'|' + subtitle.value_or(QString());
    }
    void snackBar(const QString&, const QString&) override {}
    void showPopover(const QString&, const QPointF&) override {}
    LoaderHandle screenLoader() override {
        ++opened;
        return LoaderHandle([this] { ++closed; });
    }
};

class FixedPackageInfo final : public AppPackageInfo {
public:
    QString version() const override { return QStringLiteral("1.4.0"); }
    QString buildNumber() const override { return QStringLiteral("57"); }
};

}  // namespace

// The sign-in page, offscreen, against the fake REST server.
class TstLoginPage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<QQuickView> view;
    // Feedback and store are borrowed from the registry, which owns them; the pointers are valid
    // from init() until cleanup().
    FakeFeedback* feedback = nullptr;
    KeyValueStore* store = nullptr;

    // Navigation comes first because pageProperties() belongs to the route just opened. A failed
    // QVERIFY here leaves this helper, not the test that called it.
    void showLoginPage() {
        QVERIFY(Navigator::to().offAllNamed("/login"));
        view = std::make_unique<QQuickView>();
        loadPage(*view, QStringLiteral("DLoginPage"), Navigator::to().pageProperties(),
                 {1280, 720});
        QVERIFY2(view->status() == QQuickView::Ready,
                 qPrintable(view->errors().value(0).toString()));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    LoginController* controller() const { return Registry::instance().find<LoginController>(); }
    // Looks up by objectName. The name must exist on the page, since text(), type() and click()
    // use the result without a null check.
    QQuickItem* item(const char* name) const {
        return view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return item(name)->property("text").toString(); }

    void type(const char* field, const QString& text) {
        // Key events go to the window, which passes them to the item with active focus. Characters
        // outside Latin-1 cannot be typed this way.
        item(field)->forceActiveFocus();
        for (const QChar c : text) QTest::keyClick(view.get(), c.toLatin1());
    }
    void click(QQuickItem* target) {
        // The click position must be in window coordinates, so the item's own centre is mapped to
        // the scene.
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    QList<RecordedRequest> signIns() const {
        QList<RecordedRequest> found;
        for (const auto& r : server->requests())
            if (r.path == "/api/auth/login")
                found << r;
        return found;
    }

private slots:
    void initTestCase() {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        Localization::install(QLocale(QStringLiteral("en_US")));
    }

    void init() {
        server = std::make_unique<FakeHttpServer>();
        QVERIFY(server->listen());
        auto& registry = Registry::instance();
        ApiProvider::registerIn(registry, server->baseUrl());
        auto plugins = std::make_unique<PluginRegistry>();
        plugins->add<AppPackageInfo>("package_info", std::make_unique<FixedPackageInfo>());
        registry.put(std::move(plugins), {}, true);
        // The cast holds because cleanup() removed the former Feedback; put() would otherwise hand
        // back the one already registered.
        feedback = static_cast<FakeFeedback*>(
            registry.put<Feedback>(std::make_unique<FakeFeedback>(), {}, true));
        store = registry.put(
            std::make_unique<KeyValueStore>(dir.filePath(QStringLiteral("app-store.ini"))), {},
            true);
        // The settings file lies in a directory shared by the whole run, so an e-mail remembered
        // by an earlier test must go, or the field would not start empty.
        store->remove(QString::fromLatin1(LoginController::kLastLoginEmailKey));
        installLoginRoute(Navigator::to(), store);
    }

    void cleanup() {
        // The page goes first, while the controllers it uses still exist.
        view.reset();
        auto& registry = Registry::instance();
        // Entries registered as permanent stay unless their removal is forced.
        registry.remove<LoginController>({}, true);
        registry.remove<Navigator>({}, true);
        registry.remove<ApiProvider>({}, true);
        registry.remove<Feedback>({}, true);
        registry.remove<KeyValueStore>({}, true);
        registry.remove<AuthController>({}, true);
        registry.remove<PluginRegistry>({}, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
    }

    void wrongCredentialsShowTheErrorAndKeepThePassword() {
        // A 422 with messages per field means wrong credentials, unlike the 422 answers without
        // them further down.
        server->on("POST", "/api/auth/login",
                   ScriptedAnswer::json(422, Json{{"errors", {{"email", {"wrong"}}}}}));
        showLoginPage();
        QCOMPARE(text("emailField"), QString());
        QCOMPARE(text("versionLabel"), "1.4.0 (57)");
        type("emailField", "anna@example.com");
        type("passwordField", "pa ss");
        click(item("loginButton"));

        QTRY_COMPARE_WITH_TIMEOUT(text("errorLabel"), LocaleKeys::errorLoginPass(), 2000);
        QCOMPARE(text("passwordField"), "pa ss");
        QCOMPARE(feedback->opened, 1);
        QCOMPARE(feedback->closed, 1);
        QCOMPARE(signIns().size(), 1);
        // ordered_json keeps insertion order, so comparing the dumps checks the order of the keys
        // too. The space in "pa ss" must arrive unchanged.
        QCOMPARE(signIns().first().json().dump(),
                 Json({{"email", "anna@example.com"}, {"password", "pa ss"}}).dump());
    }

    void enterInEitherFieldSignsIn_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("e-mail") << QByteArray("emailField");
        QTest::newRow("password") << QByteArray("passwordField");
    }
    void enterInEitherFieldSignsIn() {
        QFETCH(QByteArray, field);
        // A 500 ends the attempt without leaving the page, so the label can still be read.
        server->on("POST", "/api/auth/login", ScriptedAnswer::json(500, Json::object()));
        showLoginPage();
        type("emailField", "anna@example.com");
        type("passwordField", "secret");
        // Typing left the focus in the password field; the e-mail row needs it moved back before
        // Return is pressed.
        item(field.constData())->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(signIns().size(), 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(feedback->closed, 1, 2000);
        QCOMPARE(text("errorLabel"), LocaleKeys::error() + ". " + LocaleKeys::tryLater());
    }

    // No failure ends silently: each says what happened, the loader closes, and the form takes
    // the next attempt.
    void everyFailureShowsAMessageAndTheFormStaysUsable_data() {
        // "how" selects the scripted answer or the other server, "message" is the text the error
        // label must show.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        const QString error = LocaleKeys::error() + ". " + LocaleKeys::tryLater();
        QTest::newRow("500 page") << "500 page" << error;
        QTest::newRow("422 page") << "422 page" << error;
        QTest::newRow("422 without field messages") << "422 empty" << error;
        QTest::newRow("200 empty") << "200 empty" << error;
        QTest::newRow("200 without token or services") << "200 neither" << error;
        QTest::newRow("200 with no services") << "200 no services" << error;
        QTest::newRow("refused connection")
            << "refused" << LocaleKeys::errorNoAnswer() + ". " + LocaleKeys::tryLater();
        QTest::newRow("self-signed certificate")
            << "certificate" << LocaleKeys::errorCertificate() + ". " + LocaleKeys::tryLater();
    }
    void everyFailureShowsAMessageAndTheFormStaysUsable() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        // Declared at this level so that the TLS server lives through both attempts.
        std::unique_ptr<FakeHttpServer> tls;
        // Starts from a JSON answer and then replaces body and headers, which allows HTML or an
        // empty body with any status.
        const auto answer = [&](int status, const QByteArray& body, const QByteArray& type) {
            ScriptedAnswer scripted = ScriptedAnswer::json(status, Json::object());
            scripted.body = body;
            scripted.headers = {{"Content-Type", type}};
            server->on("POST", "/api/auth/login", scripted);
        };
        if (how == "500 page")
            answer(500, "<html>down</html>", "text/html");
        else if (how == "422 page")
            answer(422, "<html>no</html>", "text/html");
        else if (how == "422 empty")
            answer(422, "{}", "application/json");
        else if (how == "200 empty")
            answer(200, "", "application/json");
        else if (how == "200 neither")
            answer(200, "{\"unexpected\":1}", "application/json");
        else if (how == "200 no services")
            answer(200, "{\"services\":[]}", "application/json");
        QUrl elsewhere;
        if (how == "refused") {
            elsewhere = FakeHttpServer::refusingUrl();
        } else if (how == "certificate") {
            static const auto certificate = SelfSignedCertificate::generate();
            tls = std::make_unique<FakeHttpServer>();
            QVERIFY(tls->listenTls(certificate));
            elsewhere = tls->baseUrl();
        }
        if (!elsewhere.isEmpty()) {
            // The client registered by init() is replaced before the page is loaded, so both
            // attempts go to the other address.
            Registry::instance().remove<ApiProvider>({}, true);
            ApiProvider::registerIn(Registry::instance(), elsewhere);
        }
        showLoginPage();
        type("emailField", "anna@example.com");
        type("passwordField", "secret");
        click(item("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(feedback->closed, 1, 10000);
        QCOMPARE(text("errorLabel"), message);
        QVERIFY(item("loginButton")->isVisible());
        QVERIFY(item("loginButton")->isEnabled());
        QCOMPARE(text("passwordField"), "secret");

        // The second attempt uses the form as it stands, without retyping, and must end in the
        // same way.
        click(item("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(feedback->closed, 2, 10000);
        QCOMPARE(feedback->opened, 2);
        QCOMPARE(text("errorLabel"), message);
    }

    void severalServicesOfferAChoiceThatIsSentBack() {
        // No token but two services: the sign-in stops halfway and asks which service to enter.
        server->on(
            "POST", "/api/auth/login",
            ScriptedAnswer::json(
                200,
                Json{{"services",
                      {{{"id", 11}, {"name", "Shop"}, {"logo_path", ""}, {"cabinet_logo_path", ""}},
                       {{"id", 12},
                        {"name", "Blog"},
                        {"logo_path", ""},
                        {"cabinet_logo_path", ""}}}}}));
        showLoginPage();
        type("emailField", "anna@example.com");
        type("passwordField", "secret");
        click(item("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(controller()->services()->rowCount(), 2, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(item("serviceCards")->isVisible(), 2000);
        QVERIFY(!item("loginButton")->isVisible());
        QCOMPARE(feedback->closed, 1);

        QList<QQuickItem*> cards;
        // The container can hold children other than cards, such as a Repeater; those with a title
        // property are the cards.
        for (QQuickItem* child : item("serviceCards")->childItems())
            if (child->property("title").isValid())
                cards << child;
        QCOMPARE(cards.size(), 2);
        // The chooser is laid out, centred, once the window has polished it.
        QTRY_VERIFY_WITH_TIMEOUT(cards.at(1)->mapToScene(QPointF(0, 0)).x() > 0, 2000);
        QCOMPARE(cards.at(1)->property("title").toString(), "Blog");
        QCOMPARE(cards.at(1)->property("avatarText").toString(), "B");

        server->on("POST", "/api/auth/login", ScriptedAnswer::json(500, Json::object()));
        click(cards.at(1));
        QTRY_COMPARE_WITH_TIMEOUT(signIns().size(), 2, 2000);
        // Service 12 is the id of the second card, not its position, and the typed credentials are
        // sent again with it.
        QCOMPARE(signIns().last().json().dump(),
                 Json({{"email", "anna@example.com"}, {"password", "secret"}, {"service_id", 12}})
                     .dump());
        QTRY_COMPARE_WITH_TIMEOUT(feedback->closed, 2, 2000);
    }

    void aFailureWhileChoosingTheServiceIsToasted() {
        // One service without a token still opens the chooser, with a single row.
        server->on("POST", "/api/auth/login",
                   ScriptedAnswer::json(200, Json{{"services",
                                                   {{{"id", 11},
                                                     {"name", "Shop"},
                                                     {"logo_path", ""},
                                                     {"cabinet_logo_path", ""}}}}}));
        showLoginPage();
        click(item("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(controller()->services()->rowCount(), 1, 2000);
        server->on("POST", "/api/auth/login", ScriptedAnswer::text(500, "<html>down</html>"));
        // login(11) is called directly, and waitFor() runs the event loop until it ends, so the
        // toast can be compared at once.
        QCoro::waitFor(controller()->login(11));
        // The chooser has no error line: a toast says it.
        QCOMPARE(feedback->toasts, QStringList{LocaleKeys::error() + '|' + LocaleKeys::tryLater()});
    }

    void afterSignOutTheEmailIsFilledInAndThePasswordEmpty() {
        server->on("POST", "/api/auth/login", ScriptedAnswer::json(200, Json{{"token", "t-1"}}));
        // Only here does a sign-in succeed, so only this test registers the controller that takes
        // over from the page.
        Registry::instance().put(std::make_unique<AuthController>(nullptr), {}, true);
        showLoginPage();
        type("emailField", "anna@example.com");
        type("passwordField", "secret");
        click(item("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::to().currentRoute(), "/splash", 2000);
        QCOMPARE(feedback->closed, 1);
        // The e-mail may reach the store after the route has changed, so it is waited for as well.
        QTRY_COMPARE_WITH_TIMEOUT(
            store->value(QString::fromLatin1(LoginController::kLastLoginEmailKey)).toString(),
            "anna@example.com", 2000);
        QCOMPARE(ApiProvider::registered().token(), std::optional<QString>("t-1"));

        // The sign-out shows a new sign-in page.
        showLoginPage();
        // The address comes from the store; the password is empty in the field and in the
        // controller alike.
        QCOMPARE(text("emailField"), "anna@example.com");
        QCOMPARE(text("passwordField"), QString());
        QCOMPARE(controller()->password(), QString());
    }
};

// The page needs a QGuiApplication, which the guiless main does not create.
QTEST_MAIN(TstLoginPage)
#include "tst_login_page.moc"
