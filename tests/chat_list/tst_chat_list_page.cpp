/*
 * Loads the chat list page into a QQuickView over a live store and checks which parts of it are
 * visible as chats are opened and closed. A test puts its chats into the store, calls show(),
 * which starts the controller before loading the QML, then drives the controller and looks up
 * items by objectName. Opening a chat takes effect in the scene with some delay, so most checks
 * after it poll with the QTRY macros. The registry is shared by the whole process, so each page
 * clears it when it goes.
 */
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "ChatListFixtures.h"
#include "core/language/Localization.h"
#include "core/registry/Registry.h"
#include "screens_desktop/chat/info/DChatInfoController.h"
#include "screens_desktop/chat/list/DChatListController.h"

using namespace listfixtures;

namespace {

// The chat list page, offscreen, over a live store.
struct Page : LiveStore {
    Page() {
        // The callback gives the controller a way to drop the registry entries tagged with a
        // chat's key.
        controller = std::make_unique<DChatListController>(
            db.get(), session, time,
            [](const QString& key) { Registry::instance().removeTagged(key, true); });
    }
    // The opened chats' conversations are registered under their keys: closed while the
    // store and the session they follow are still there.
    ~Page() { Registry::instance().clear(); }
    void show(int width, const QString& chatKey = {}) {
        controller->onInit();
        deliver();
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(width, 720);
        // Initial properties are applied while the root object is being created, so they have to
        // be set before setSource(). The import path is needed by then too.
        view.setInitialProperties(
            {{"controller", QVariant::fromValue(controller.get())}, {"chatKey", chatKey}});
        view.setSource(QUrl(QStringLiteral("qrc:/Parlora/DChatListPage.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Found through the visual tree: list delegates have no QObject parent to search.
    QQuickItem* item(const char* name) const {
        // The search starts at the root item, so show() must have loaded the page first.
        return find(view.rootObject(), QString::fromLatin1(name));
    }
    static QQuickItem* find(QQuickItem* from, const QString& name) {
        // Depth first, with the item itself tested before its children: where several items share
        // a name, the first one met wins.
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    bool shown(const char* name) const {
        // isVisible() also takes hidden parents into account. A negated check therefore passes
        // both for an item that was never created and for one inside a hidden container.
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }

    // Members are destroyed in reverse order: the view and its QML objects go first, then the
    // controller they are bound to, and the base's store last. Swapping these two fields would
    // leave live bindings on a deleted controller.
    std::unique_ptr<DChatListController> controller;
    QQuickView view;
};

}  // namespace

class TstChatListPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Localization::install(QLocale("en_US")); }

    void emptyTabShowsThePictureUnderTheHeaderRow() {
        Page page;
        page.show(1280);
        QVERIFY(page.shown("noChats"));
        QVERIFY(!page.shown("chatRows"));
        QVERIFY(!page.shown("chatSelector"));
    }

    void rowsAndOpening() {
        Page page;
        page.db->createChat(mine("a", 1, 60'000));
        page.db->createChat(mine("b", 0, 10, "visitor-2"));
        page.show(1280);
        QVERIFY(page.shown("chatRows"));
        // Row delegates can appear after the window is exposed, hence the polling.
        QTRY_VERIFY(page.item("chatRow_a"));
        QVERIFY(!page.shown("chatSelector"));
        QVERIFY(!page.shown("chatPane"));

        page.controller->openChat("a");
        QTRY_VERIFY(page.shown("chatPane"));
        QVERIFY(page.shown("chatSelector"));
        QVERIFY(!page.shown("chatTable"));
        QTRY_COMPARE(page.item("chatPaneTitle")->property("text").toString(),
                     QStringLiteral("visitor-1 name"));
        QTRY_VERIFY(page.shown("chatShowPage"));
        // A change of the open chat's record keeps its conversation as it is.
        const QPointer<QQuickItem> conversation = page.item("chatShowPage");
        // The spy has to exist before the update, or an immediate signal would be missed. Waiting
        // for it makes sure the page was told of the change before the items are compared.
        QSignalSpy changed(page.controller.get(), &DChatListController::openedChatChanged);
        page.db->updateChatData(mine("a", 3, 60'000));
        QTRY_VERIFY(changed.size() > 0);
        QCOMPARE(page.item("chatShowPage"), conversation.data());
        page.controller->closeChat();
        QTRY_VERIFY(page.shown("chatTable"));
        QVERIFY(!page.shown("chatSelector"));
    }

    // Each chat shown gets the info panel of its own beside its conversation; the panel of the
    // chat left goes, and coming back builds a fresh one (its information loaded again).
    void infoPanelFollowsTheShownChat() {
        Page page;
        page.db->createChat(mine("a", 0, 10));
        page.db->createChat(mine("b", 0, 10, "visitor-2"));
        page.show(1440, "a");
        // Looks the item up afresh on each call, so it can be polled while panels are replaced. An
        // absent or hidden panel gives null.
        auto shownPanel = [&]() -> DChatInfoController* {
            QQuickItem* info = page.item("chatInfoPage");
            return info && info->isVisible()
                       ? info->property("infoController").value<DChatInfoController*>()
                       : nullptr;
        };
        QTRY_VERIFY(shownPanel());
        QPointer<DChatInfoController> first = shownPanel();
        QCOMPARE(first->chatKey(), QStringLiteral("a"));
        QCOMPARE(Registry::instance().find<DChatInfoController>("a"), first.data());

        page.controller->openChat("b");
        // The pointer turns null when the old panel's controller is really deleted, which is more
        // than its removal from the registry.
        QTRY_VERIFY(first.isNull());
        // The panel may be missing for a moment between two chats, so null is mapped to an empty
        // key and the polling goes on.
        QTRY_COMPARE(shownPanel() ? shownPanel()->chatKey() : QString(), QStringLiteral("b"));
        QPointer<DChatInfoController> second = shownPanel();
        QVERIFY(!Registry::instance().find<DChatInfoController>("a"));

        page.controller->openChat("a");
        QTRY_VERIFY(second.isNull());
        QTRY_COMPARE(shownPanel() ? shownPanel()->chatKey() : QString(), QStringLiteral("a"));
        QCOMPARE(Registry::instance().find<DChatInfoController>("a"), shownPanel());
        QVERIFY(!Registry::instance().find<DChatInfoController>("b"));

        // Closing the chat takes its panel with the conversation.
        QPointer<DChatInfoController> third = shownPanel();
        page.controller->closeChat("a");
        QTRY_VERIFY(third.isNull());
        QTRY_VERIFY(!page.item("chatInfoPage"));
    }

    // The body is the page less its margins: 1300 px of body keep the bar, 1301 make a column.
    void selectorLayoutAtTheBreakpoint_data() {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("vertical");
        // The margins take 40 px: 1340 - 40 = 1300 and 1341 - 40 = 1301, one pixel on each side of
        // the switch.
        QTest::newRow("body 1300: bar above") << 1340 << false;
        QTest::newRow("body 1301: column at the left") << 1341 << true;
    }

    void selectorLayoutAtTheBreakpoint() {
        QFETCH(int, pageWidth);
        QFETCH(bool, vertical);
        Page page;
        page.db->createChat(mine("a", 0, 10));
        page.show(pageWidth, "a");
        // Nothing here calls openChat(): the chatKey handed to the page opens the chat, and it is
        // already open when show() returns.
        QCOMPARE(page.controller->openedChatKey(), QStringLiteral("a"));
        QTRY_VERIFY(page.shown("chatSelector"));
        QCOMPARE(page.item("chatSelector")->property("vertical").toBool(), vertical);
    }
};

// QQuickView needs a GUI application, which this macro creates. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TstChatListPage)
#include "tst_chat_list_page.moc"
