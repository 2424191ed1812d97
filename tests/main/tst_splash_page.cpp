/*
 * Loads the real SplashPage into a window and follows its no-connection panel as StartupRetry
 * changes state. A test calls show with or without a retry, drives that retry through noAnswer and
 * clear, and looks items up by object name, where a null result means the panel is not loaded.
 * Clicks go through the window as mouse events and come back as the two counters.
 */
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <memory>

#include "core/language/Localization.h"
#include "domains/app/controllers/StartupRetry.h"
#include "support/PageView.h"
#include "support/VirtualTime.h"

// The splash page builds its no-connection panel only when the service cannot be reached (the
// page is the first frame, so the panel is loaded on demand): the panel must still appear, act
// on the retry it was given, and go away again.
class TstSplashPage : public QObject {
    Q_OBJECT

    VirtualTime time;
    int retries = 0;
    int signOuts = 0;
    std::unique_ptr<StartupRetry> retry;
    // Declared after retry, so the page goes before the object it was given as a property.
    std::unique_ptr<QQuickView> view;

    // With a null startup the property is left out altogether, so the page keeps its own default.
    void show(StartupRetry* startup) {
        view = std::make_unique<QQuickView>();
        QVariantMap properties;
        if (startup)
            properties.insert(QStringLiteral("startup"), QVariant::fromValue(startup));
        loadPage(*view, QStringLiteral("SplashPage"), properties, {1280, 720});
        QVERIFY2(view->status() == QQuickView::Ready,
                 qPrintable(view->errors().value(0).toString()));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    QQuickItem* item(const char* name) const {
        return view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    // Clicks the middle of the item in scene coordinates: an item of 100 by 40 placed at (590,
    // 500) is clicked at (640, 520). The item must therefore have been laid out already.
    void click(const char* name) {
        QQuickItem* target = item(name);
        QVERIFY2(target, name);
        const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private slots:
    void initTestCase() {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded;
        // later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        Localization::install(QLocale(QStringLiteral("en_US")));
    }

    void init() {
        retries = signOuts = 0;
        retry = std::make_unique<StartupRetry>(
            time, [this] { ++retries; }, [this] { ++signOuts; });
    }

    void cleanup() {
        // The page holds a pointer to the retry, so the view goes first.
        view.reset();
        retry.reset();
    }

    void withoutSessionTheLogoAlone() {
        show(nullptr);
        QVERIFY(!item("noConnectionPanel"));
    }

    void panelOnlyWhileThereIsNoConnection() {
        show(retry.get());
        QVERIFY(!item("noConnectionPanel"));

        retry->noAnswer();
        QTRY_VERIFY_WITH_TIMEOUT(
            item("noConnectionPanel") && item("noConnectionPanel")->isVisible(), 2000);
        QCOMPARE(item("noConnectionLabel")->property("text").toString(), "No connection");
        QVERIFY(item("retryButton")->width() > 0);

        retry->clear();
        // Waits until the panel has left the object tree; one that was merely hidden would still
        // be found.
        QTRY_VERIFY_WITH_TIMEOUT(!item("noConnectionPanel"), 2000);
    }

    void panelButtonsActOnTheRetry() {
        show(retry.get());
        retry->noAnswer();
        // A width above zero shows that the layout has run; before that the computed centre would
        // not lie on the button.
        QTRY_VERIFY_WITH_TIMEOUT(item("retryButton") && item("retryButton")->width() > 0, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(item("retryButton")->isEnabled(), 2000);

        click("retryButton");
        QTRY_COMPARE_WITH_TIMEOUT(retries, 1, 2000);
        click("signOutButton");
        QTRY_COMPARE_WITH_TIMEOUT(signOuts, 1, 2000);
    }
};

QTEST_MAIN(TstSplashPage)
#include "tst_splash_page.moc"
