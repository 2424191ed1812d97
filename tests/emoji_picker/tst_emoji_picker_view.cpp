// The emoji panel drawn offscreen: the empty recents tab, a pick into the text input, the tone
// bar of a long-pressed emoji and where it goes; the panel with its tone bar open is saved as
// <build tree>/artifacts/emoji-picker.png for a look by eye.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/libs/emoji_picker/EmojiGridModel.h"
#include "core/util/libs/emoji_picker/EmojiPicker.h"

namespace {

QString u(std::initializer_list<char32_t> points) {
    QString s;
    for (char32_t cp : points) s += QString::fromUcs4(&cp, 1);
    return s;
}

// The items under `root` in the visual tree (pages made by a Repeater have no QObject parent
// to find them by).
QList<QQuickItem*> itemsUnder(QQuickItem* root) {
    QList<QQuickItem*> items;
    for (QQuickItem* child : root->childItems()) items << child << itemsUnder(child);
    return items;
}

QQuickItem* visibleWith(QQuickItem* root, const char* property, const QString& value) {
    for (auto* item : itemsUnder(root))
        if (item->isVisible() && item->property(property).toString() == value)
            return item;
    return nullptr;
}

QQuickItem* gridOf(QQuickItem* view, QObject* model) {
    for (auto* item : itemsUnder(view))
        if (item->inherits("QQuickGridView") && item->property("model").value<QObject*>() == model)
            return item;
    return nullptr;
}

}  // namespace

class TstEmojiPickerView : public QObject {
    Q_OBJECT

private slots:
    void pickerDrawsPicksAndOffersTones() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QTemporaryDir dir;
        Registry::instance().put(
            std::make_unique<KeyValueStore>(dir.filePath(QStringLiteral("preferences.ini"))),
            QString::fromLatin1(EmojiPicker::preferencesTag));

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl::fromLocalFile(
            QStringLiteral(PARLORA_SOURCE_DIR "/tests/emoji_picker/EmojiPickerScene.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* view = window->findChild<QQuickItem*>(QStringLiteral("pickerView"));
        auto* picker = window->findChild<EmojiPicker*>(QStringLiteral("picker"));
        auto* input = window->findChild<QQuickItem*>(QStringLiteral("input"));
        QVERIFY(view && picker && input);
        input->setProperty("cursorPosition", 3);

        // First open: the recents tab, empty.
        QVERIFY(visibleWith(view, "text", QStringLiteral("No Recents")));

        // The smileys' tab, then its first cell: the emoji goes in at the cursor.
        const qreal tabWidth = view->width() / picker->tabCount();
        const QPoint origin = view->mapToScene({0, 0}).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, origin + QPoint(int(tabWidth * 1.5), 23));
        const qreal cell = view->width() / 7;
        const QPoint firstCell = origin + QPoint(int(cell / 2), int(46 + cell / 2));
        QQuickItem* grid = gridOf(view, picker->tab(1));
        QVERIFY(grid);
        // The page has turned once its grid stands at the picker's left edge.
        QTRY_COMPARE(grid->mapToScene({0, 0}).x(), qreal(origin.x()));
        QTest::mouseClick(window, Qt::LeftButton, {}, firstCell);
        QTRY_COMPARE(input->property("text").toString(), "Hi " + u({0x1F600}));
        QCOMPARE(picker->tab(0)->rowCount(), 1);

        // A long press on the thumbs up, brought to the middle of the grid.
        const QString thumbsUp = u({0x1F44D});
        int row = -1;
        for (int i = 0; i < picker->tab(1)->emoji().size(); ++i)
            if (picker->tab(1)->emoji()[i].emoji() == thumbsUp)
                row = i;
        QVERIFY(row > 0);
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
        const int column = row % 7;
        const qreal rowTop = grid->property("contentY").toReal();
        const QPoint thumbCell =
            grid->mapToScene({column * cell + cell / 2, (row / 7) * cell - rowTop + cell / 2})
                .toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, thumbCell);
        QQuickItem* toneBar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (toneBar = visibleWith(view, "emoji", u({0x1F44D, 0x1F3FD}))) != nullptr, 3000);
        QTest::mouseRelease(window, Qt::LeftButton, {}, thumbCell);
        QQuickItem* bar = toneBar->parentItem();
        while (bar && !bar->inherits("QQuickPane")) bar = bar->parentItem();
        QVERIFY(bar);
        const QPointF expected = EmojiPicker::toneOverlayPosition(
            row, 0, 0, view->width(),
            grid->property("contentY").toReal() - grid->property("originY").toReal());
        QCOMPARE(bar->position(), expected);
        QVERIFY(bar->x() >= 0 && bar->x() + bar->width() <= view->width() + 0.5);

        const QImage shot = window->grabWindow();
        const QString artifacts = QStringLiteral(PARLORA_BINARY_DIR "/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        QVERIFY(shot.save(artifacts + "/emoji-picker.png"));

        // The medium tone: toned in the text, plain in the recents.
        QTest::mouseClick(window, Qt::LeftButton, {},
                          toneBar->mapToScene({cell / 2, cell / 2}).toPoint());
        QTRY_COMPARE(input->property("text").toString(),
                     "Hi " + u({0x1F600}) + u({0x1F44D, 0x1F3FD}));
        QVERIFY(!bar->isVisible());
        QCOMPARE(picker->tab(0)->emoji().first().emoji(), thumbsUp);
        Registry::instance().clear();
    }
};

QTEST_MAIN(TstEmojiPickerView)
#include "tst_emoji_picker_view.moc"
