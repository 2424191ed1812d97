// The application's hotkeys on a real Quick window: a key-down acts once, only without
// modifiers, never while a popup holds the focus, and nothing acts once unregistered.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "plugins/EventFilterAppHotkeys.h"

namespace {

const QByteArray kWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 200; height: 200; visible: true
    property alias popup: popup
    TextField { objectName: "field"; focus: true }
    Popup { id: popup; focus: true; TextField { focus: true } }
}
)";

}  // namespace

class TstAppHotkeys : public QObject {
    Q_OBJECT

private slots:
    void actsOnceOutsidePopupsOnly() {
        QQmlApplicationEngine engine;
        engine.loadData(kWindow);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* field = window->findChild<QQuickItem*>("field");
        field->forceActiveFocus();

        EventFilterAppHotkeys hotkeys;
        int escapes = 0, downs = 0, replaced = 0;
        const QUuid escape = QUuid::createUuid(), down = QUuid::createUuid();
        hotkeys.registerHotkey(escape, Qt::Key_Escape, [&] { ++escapes; });
        hotkeys.registerHotkey(down, Qt::Key_Down, [&] { ++downs; });

        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(escapes, 1);
        QCOMPARE(downs, 1);

        // A later registration of the same key acts in place of the earlier one.
        const QUuid later = QUuid::createUuid();
        hotkeys.registerHotkey(later, Qt::Key_Escape, [&] { ++replaced; });
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(escapes, 1);
        QCOMPARE(replaced, 1);
        hotkeys.unregisterHotkey(later);

        // An open popup with the focus takes its own keys.
        QMetaObject::invokeMethod(window->property("popup").value<QObject*>(), "open");
        QTRY_VERIFY(window->property("popup").value<QObject*>()->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(downs, 1);
        QMetaObject::invokeMethod(window->property("popup").value<QObject*>(), "close");
        QTRY_VERIFY(!window->property("popup").value<QObject*>()->property("visible").toBool());
        field->forceActiveFocus();

        hotkeys.unregisterHotkey(escape);
        hotkeys.unregisterHotkey(down);
        QVERIFY(!hotkeys.isRegistered(escape));
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(escapes, 1);
        QCOMPARE(downs, 1);
    }
};

QTEST_MAIN(TstAppHotkeys)
#include "tst_app_hotkeys.moc"
