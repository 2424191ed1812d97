// The archived chat's page drawn offscreen: the messages in the conversation's own list with a
// day pill, the continue button for a messenger chat (drawn, and pressing it asks the server),
// the chat info panel in history mode at the right, and, after a failed load, the error with
// a retry instead of an empty chat or a panel. The page going leaves a live panel of the same
// chat key registered. The messenger chat's picture is kept as
// <build tree>/artifacts/history-show.png.
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "history_show/ArchivedChatAnswer.h"
#include "screens_desktop/history/show/DHistoryShowController.h"

using namespace list_fixture;
using namespace history_show;

namespace {

struct PageView {
    Fixture f;
    std::unique_ptr<DHistoryShowController> controller;
    QQuickView view;

    void show() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        controller = std::make_unique<DHistoryShowController>(512, f.session, f.time, f.api.get(),
                                                              f.feedback);
        QQmlEngine::setObjectOwnership(controller.get(), QQmlEngine::CppOwnership);
        controller->onInit();
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 600);
        view.setInitialProperties({{"chatId", 512},
                                   {"homeController", QVariant::fromValue<QObject*>(nullptr)},
                                   {"controller", QVariant::fromValue(controller.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/Parlora/DHistoryShowPage.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(!controller->firstLoad(), 5000);
    }

    QImage lastShot;

    QQuickItem* item(const QString& name) const { return find(view.rootObject(), name); }
    // Whether the window looks as it did at the last call.
    bool settled() {
        QImage shot = view.grabWindow();
        const bool same = shot == lastShot;
        lastShot = std::move(shot);
        return same;
    }
    static QQuickItem* find(QQuickItem* from, const QString& name) {
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    int visibleCount(const QString& name) const { return count(view.rootObject(), name); }
    // A visible item below `from` (or `from` itself) showing the text `name`.
    static QQuickItem* named(QQuickItem* from, const QString& name) {
        if (from->isVisible() && from->property("text").toString() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = named(child, name))
                return found;
        return nullptr;
    }
    static int count(QQuickItem* from, const QString& name) {
        int n = from->objectName() == name && from->isVisible();
        for (QQuickItem* child : from->childItems()) n += count(child, name);
        return n;
    }
    // Whether the row of a message key is built and lies wholly inside `area`.
    bool fullyInside(const QString& key, QQuickItem* area) const {
        QQuickItem* row = rowOf(view.rootObject(), key);
        if (!row || !row->isVisible())
            return false;
        const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        return area->mapRectToScene(QRectF(0, 0, area->width(), area->height())).contains(box);
    }
    static QQuickItem* rowOf(QQuickItem* from, const QString& key) {
        if (from->objectName() == u"messageBody" && from->property("key").toString() == key &&
            from->isVisible())
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = rowOf(child, key))
                return found;
        return nullptr;
    }
    // Whether the item is visible and lies inside the window.
    bool onScreen(QQuickItem* item) const {
        if (!item || !item->isVisible())
            return false;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return box.width() > 0 && box.height() > 0 &&
               QRectF(0, 0, view.width(), view.height()).contains(box);
    }
};

}  // namespace

class TstHistoryShowPage : public QObject {
    Q_OBJECT

private slots:
    void aMessengerChat() {
        PageView page;
        page.f.server.on("GET", kShow, ScriptedAnswer::json(200, showAnswer("telegram")));
        page.show();
        QQuickItem* list = page.item("messageList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 5);
        QTRY_COMPARE(page.visibleCount("messageBody"), 5);
        QTRY_VERIFY(page.visibleCount("datePill") > 0);
        // It opens at the newest message, wholly in view.
        QTRY_VERIFY(page.fullyInside("m4", list));
        QVERIFY(!page.item("archiveLoadFailed")->isVisible());

        // The info panel at the right, in history mode: the visitor, no chat actions.
        QQuickItem* panel = page.item("chatInfoPage");
        QVERIFY(page.onScreen(panel));
        QTRY_VERIFY(page.onScreen(PageView::named(panel, "Guest 1")));
        QVERIFY(!page.item("leaveButton")->isVisible());
        QVERIFY(panel->mapToScene({0, 0}).x() > list->mapToScene({list->width(), 0}).x());

        QQuickItem* button = page.item("continueChat");
        QVERIFY(page.onScreen(button));
        // Drawn until two pictures agree: rows learn their height when drawn, and the list
        // then seeks its end again.
        QTRY_VERIFY(page.settled());
        QVERIFY(page.fullyInside("m4", list));
        // The button is really drawn: the accent colour shows in its middle.
        const QImage shot = page.lastShot;
        const QString artifacts = QStringLiteral(PARLORA_BINARY_DIR "/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        QVERIFY(shot.save(artifacts + "/history-show.png"));
        const QPointF middle =
            button->mapToScene(QPointF(button->width() / 4, button->height() / 2));
        const QColor drawn = shot.pixelColor(middle.toPoint());
        QVERIFY2(drawn != QColor(Qt::white), qPrintable(drawn.name()));

        page.f.server.on("POST", kContinue,
                         ScriptedAnswer::json(400, {{"message", "Not a messenger chat."}}));
        QTest::mouseClick(
            &page.view, Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(page.f.requestsTo(kContinue), 1, 5000);
    }

    void aWebChatHasNoContinue() {
        PageView page;
        page.f.server.on("GET", kShow, ScriptedAnswer::json(200, showAnswer()));
        page.show();
        QTRY_COMPARE(page.visibleCount("messageBody"), 5);
        QVERIFY(!page.item("continueChat")->isVisible());
    }

    void aFailedLoadOffersARetry() {
        PageView page;
        page.f.server.on("GET", kShow, ScriptedAnswer::json(500, Json::object()));
        page.show();
        QVERIFY(page.onScreen(page.item("archiveLoadFailed")));
        QVERIFY(page.onScreen(page.item("historyBack")));
        QCOMPARE(page.visibleCount("messageBody"), 0);
        QVERIFY(!page.item("chatInfoPage"));
        page.f.server.on("GET", kShow, ScriptedAnswer::json(200, showAnswer()));
        page.controller->reload();
        QTRY_COMPARE_WITH_TIMEOUT(page.visibleCount("messageBody"), 5, 5000);
        QVERIFY(!page.item("archiveLoadFailed")->isVisible());
        QTRY_VERIFY(page.onScreen(page.item("chatInfoPage")));
    }

    // The chat open live too (its panel registered under the same key): the archived page
    // going takes only its own panel. It goes as the section navigator takes it: the
    // controller closes, is deleted, then the page goes, and no binding complains.
    void aLivePanelOfTheSameKeyStays() {
        PageView page;
        LocalDbService liveStore(page.f.session, page.f.time);
        DChatInfoController::Dependencies live;
        live.info = {&liveStore, &page.f.session, page.f.feedback, page.f.api.get(), {}};
        QPointer<DChatInfoController> livePanel = DChatInfoController::forChat("512", false, live);
        page.f.server.on("GET", kShow, ScriptedAnswer::json(200, showAnswer()));
        page.show();
        QTRY_VERIFY(page.onScreen(page.item("chatInfoPage")));
        LogWatch log;
        page.controller->onClose();
        QTRY_VERIFY(!page.item("chatInfoPage"));
        QCOMPARE(Registry::instance().find<DChatInfoController>("512"), livePanel.data());
        page.controller.reset();
        QCoreApplication::processEvents();
        page.view.setSource(QUrl());
        QCoreApplication::processEvents();
        QCOMPARE(Registry::instance().find<DChatInfoController>("512"), livePanel.data());
        QVERIFY(livePanel);
        QVERIFY2(!log.saw("qrc:/"), "a binding complained");
    }
};

QTEST_MAIN(TstHistoryShowPage)
#include "tst_history_show_page.moc"
