// An error toast and a success toast over the real window under a real X server (Xvfb),
// saved as <build tree>/artifacts/toasts.png (toasts-software.png under the software renderer) for
// a look by eye.
#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

#include "HostPlugins.h"
#include "core/language/LocaleKeys.h"
#include "core/language/Localization.h"
#include "core/platform/PluginRegistry.h"
#include "core/util/feedback/Feedback.h"
#include "main/AppEntry.h"
#include "support/StartupEnvironment.h"

namespace {

bool near(QColor actual, QColor expected) {
    return qAbs(actual.red() - expected.red()) < 12 &&
           qAbs(actual.green() - expected.green()) < 12 &&
           qAbs(actual.blue() - expected.blue()) < 12;
}

}  // namespace

class TstToastScreenshot : public QObject {
    Q_OBJECT

    StartupEnvironment home;
    QQuickView view;

    // Waits for the card to stand in place in its colour, then takes the whole window.
    void shoot(QQuickItem* card, QColor expected, QImage& shot) {
        QTRY_COMPARE_WITH_TIMEOUT(card->x(), card->property("shownX").toReal(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = view.grabWindow(),
             near(shot.pixelColor(QPoint(int(card->x()) + 4, int(card->y()) + 4)), expected)),
            3000);
    }

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }

    void errorAndSuccessToastsOverTheWindow() {
        Localization::install(QLocale("ru_RU"));
        view.resize(1280, 720);
        parloraMain(createHostPlugins(view), view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* feedback = Feedback::instance();
        QVERIFY(feedback);
        auto* card = view.rootObject()->findChild<QQuickItem*>("toastCard");
        QVERIFY(card);

        feedback->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
        QImage error;
        shoot(card, QColor("#FC5C52"), error);
        feedback->dToastSuccess(LocaleKeys::blocking(), LocaleKeys::visitorBlocked());
        QImage success;
        shoot(card, QColor("#34C759"), success);

        // The window around the card is the page, not the card's colour.
        QVERIFY(!near(error.pixelColor(10, 10), QColor("#FC5C52")));
        // Near the top-right corner.
        QVERIFY(card->x() + card->width() > view.width() - 40);
        QVERIFY(card->y() < 60);

        if (QTest::currentTestFailed())
            return;
        QImage both(error.width(), error.height() * 2, QImage::Format_RGB32);
        QPainter painter(&both);
        painter.drawImage(0, 0, error);
        painter.drawImage(0, error.height(), success);
        painter.end();
        const QString artifacts = QStringLiteral(PARLORA_BINARY_DIR "/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        const bool software =
            view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        QVERIFY(both.save(artifacts + (software ? "/toasts-software.png" : "/toasts.png")));
    }
};

QTEST_MAIN(TstToastScreenshot)
#include "tst_toast_screenshot.moc"
