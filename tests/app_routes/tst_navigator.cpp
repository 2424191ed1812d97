/*
 * Checks the route table, the matching of a name against the route patterns, and the navigator
 * that moves between routes. The matching cases are rows of data, each run through the same test
 * body. The navigator tests each build a fresh Navigator, count its routeChanged signals with a
 * spy where the number of entries matters, and read back its state.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/app_routes/AppRoutes.h"
#include "core/app_routes/Navigator.h"

class TstNavigator : public QObject {
    Q_OBJECT

private slots:
    // The lists are compared in order, so adding, removing or moving a route fails here. The
    // routes without a transition are collected in the same pass and must be exactly the two
    // given.
    void tableHoldsTheNineRoutesInOrder() {
        QStringList names;
        QStringList immediate;
        for (const AppRoute& route : AppRoutes::routes()) {
            names << route.name;
            if (route.transition == PageTransition::None)
                immediate << route.name;
        }
        QCOMPARE(names, QStringList({"/splash", "/login", "/home", "/chats/:type",
                                     "/chat/show/:key", "/history/list", "/history/show/:id",
                                     "/offline/list", "/visitor/online"}));
        QCOMPARE(immediate, QStringList({"/chat/show/:key", "/history/show/:id"}));
        QCOMPARE(AppRoutes::initialRoute(), "/splash");
    }

    // Each row gives a name to look up and the pattern, page and parameters expected. Parameters
    // come from the segments marked with a colon and stay strings: /history/show/42 gives id "42",
    // not a number.
    void match_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");  // empty: no route
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("splash") << "/splash"
                                << "/splash"
                                << "SplashPage" << QVariantMap{};
        QTest::newRow("login") << "/login"
                               << "/login"
                               << "DLoginPage" << QVariantMap{};
        QTest::newRow("chats tab") << "/chats/my"
                                   << "/chats/:type"
                                   << "DHomePage" << QVariantMap{{"type", "my"}};
        // The hyphen and underscore in the key must come through unchanged.
        QTest::newRow("chat key") << "/chat/show/-Nx_1"
                                  << "/chat/show/:key"
                                  << "DHomePage" << QVariantMap{{"key", "-Nx_1"}};
        QTest::newRow("history id") << "/history/show/42"
                                    << "/history/show/:id"
                                    << "DHomePage" << QVariantMap{{"id", "42"}};
        QTest::newRow("history list wins over :id") << "/history/list"
                                                    << "/history/list"
                                                    << "DHomePage" << QVariantMap{};
        // A parameter needs at least one character, so /chats/ does not match /chats/:type with an
        // empty type.
        QTest::newRow("empty parameter") << "/chats/"
                                         << ""
                                         << "" << QVariantMap{};
        // A parameter covers one segment only: "my/more" is not taken as the type.
        QTest::newRow("extra segment") << "/chats/my/more"
                                       << ""
                                       << "" << QVariantMap{};
        QTest::newRow("unknown") << "/nowhere"
                                 << ""
                                 << "" << QVariantMap{};
        // A trailing slash is not trimmed, so /login/ differs from /login.
        QTest::newRow("trailing slash") << "/login/"
                                        << ""
                                        << "" << QVariantMap{};
    }

    void match() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(QString, page);
        QFETCH(QVariantMap, parameters);
        const auto match = AppRoutes::match(name);
        // An empty pattern in the row means that no match is expected. This comparison comes
        // first, so the early return below is reached only when the missing match was expected.
        QCOMPARE(match.has_value(), !pattern.isEmpty());
        if (!match)
            return;
        QCOMPARE(match->route.name, pattern);
        QCOMPARE(match->route.page, page);
        QCOMPARE(match->parameters, parameters);
    }

    void offAllNamedReplacesTheRouteWithItsParametersAndArguments() {
        Navigator navigator(nullptr);
        QSignalSpy changed(&navigator, &Navigator::routeChanged);
        QVERIFY(navigator.offAllNamed("/chats/my", QVariantMap{{"chat_key", "k1"}}));
        QCOMPARE(navigator.currentRoute(), "/chats/my");
        QCOMPARE(navigator.routePattern(), "/chats/:type");
        // The type comes from the path, while chat_key travels beside it as an argument; the two
        // maps stay apart.
        QCOMPARE(navigator.parameters(), QVariantMap({{"type", "my"}}));
        QCOMPARE(navigator.arguments().toMap(), QVariantMap({{"chat_key", "k1"}}));
        // The page name from the table, DHomePage, becomes the URL of a QML resource.
        QCOMPARE(navigator.page(), QUrl("qrc:/Parlora/DHomePage.qml"));
        QVERIFY(navigator.animated());

        QVERIFY(navigator.offAllNamed("/history/show/7"));
        QCOMPARE(navigator.parameters(), QVariantMap({{"id", "7"}}));
        QVERIFY(!navigator.arguments().isValid());  // arguments do not leak into the next route
        // /history/show/:id is one of the two routes without a transition, unlike /chats/:type
        // above.
        QVERIFY(!navigator.animated());
        QCOMPARE(changed.count(), 2);

        // The same route again is entered again (replace-all), which the pages rely on.
        QVERIFY(navigator.offAllNamed("/history/show/7"));
        QCOMPARE(changed.count(), 3);
    }

    void anUnknownRouteChangesNothing() {
        Navigator navigator(nullptr);
        // Entered before the spy exists, so the count below covers the failed call alone.
        navigator.offAllNamed("/login");
        QSignalSpy changed(&navigator, &Navigator::routeChanged);
        // Must be set up before the call that warns; the test also fails if this exact warning
        // does not come. The name lacks the key segment that /chat/show/:key needs.
        QTest::ignoreMessage(QtWarningMsg, "Navigator: no route named /chat/show");
        QVERIFY(!navigator.offAllNamed("/chat/show"));
        QCOMPARE(navigator.currentRoute(), "/login");
        QCOMPARE(changed.count(), 0);
    }

    void splashIsEnteredOnlyWhenNotCurrent() {
        Navigator navigator(nullptr);
        QSignalSpy changed(&navigator, &Navigator::routeChanged);
        QVERIFY(navigator.offAllNamedUnlessCurrent("/splash"));
        // False means the route was already current: nothing is entered and no signal is sent.
        QVERIFY(!navigator.offAllNamedUnlessCurrent("/splash"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(navigator.offAllNamedUnlessCurrent("/login"));
        QVERIFY(navigator.offAllNamedUnlessCurrent("/splash"));
        // Three entries: splash, login, then splash again, which is allowed because login was
        // current in between.
        QCOMPARE(changed.count(), 3);
    }

    void pagePropertiesComeFromTheRoutesProvider() {
        Navigator navigator(nullptr);
        // The provider is registered under the pattern, not a concrete name, so /chats/lost
        // reaches it. It draws on both sources: "lost" from the path becomes tab, and "k9" from
        // the arguments becomes chatKey.
        navigator.setPagePropertiesProvider(
            "/chats/:type", [](const RouteMatch& match, const QVariant& arguments) {
                return QVariantMap{{"tab", match.parameters.value("type")},
                                   {"chatKey", arguments.toMap().value("chat_key")}};
            });
        navigator.offAllNamed("/chats/lost", QVariantMap{{"chat_key", "k9"}});
        QCOMPARE(navigator.pageProperties(), QVariantMap({{"tab", "lost"}, {"chatKey", "k9"}}));
        navigator.offAllNamed("/login");
        // No provider is set for /login, and the properties of the route before must not remain.
        QVERIFY(navigator.pageProperties().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TstNavigator)
#include "tst_navigator.moc"
