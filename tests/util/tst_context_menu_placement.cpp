// Where a context menu goes for each side and alignment.
#include <QTest>

#include "screens/common/context_menu/ContextMenuPlacement.h"

namespace {

constexpr std::nullopt_t none = std::nullopt;

}  // namespace

Q_DECLARE_METATYPE(MenuEdges)

class TstContextMenuPlacement : public QObject {
    Q_OBJECT

private slots:
    // An element of 100 × 40 at (200, 500) in a window of 1280 × 720, clicked at (10, 15)
    // inside it: origin (200, 500), pointer (210, 515).
    void placement_data() {
        // Expected edges are distances from the matching window side, so right is 1280 - x and
        // bottom is 720 - y. An edge of none is left unset, and the menu's own size decides where
        // it ends on that side.
        QTest::addColumn<QString>("sideAlign");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<MenuEdges>("expected");
        //                                           top    right  bottom left
        QTest::newRow("top-left") << "top-left" << true << MenuEdges{none, none, 220, 200};
        // The right sides line up: 1280 - (200 + 100) = 980.
        QTest::newRow("top-right") << "top-right" << true << MenuEdges{none, 980, 220, none};
        QTest::newRow("bottom-left") << "bottom-left" << true << MenuEdges{540, none, none, 200};
        // A size of 0 × 0 puts the menu at the element's top, 500, instead of below it at 500 + 40
        // = 540.
        QTest::newRow("bottom-left unmeasured")
            << "bottom-left" << false << MenuEdges{500, none, none, 200};
        QTest::newRow("bottom-right") << "bottom-right" << true << MenuEdges{540, 980, none, none};
        // To the left of the element, the menu ends where the element starts: 1280 - 200 = 1080.
        QTest::newRow("left-top") << "left-top" << true << MenuEdges{500, 1080, none, none};
        // The bottoms line up: 720 - (500 + 40) = 180.
        QTest::newRow("left-bottom") << "left-bottom" << true << MenuEdges{none, 1080, 180, none};
        QTest::newRow("right-top") << "right-top" << true << MenuEdges{500, none, none, 300};
        // A relative alignment takes the pointer instead of the element's side, so left is 210,
        // not 200.
        QTest::newRow("top-relative") << "top-relative" << true << MenuEdges{none, none, 220, 210};
        QTest::newRow("bottom-relative")
            << "bottom-relative" << true << MenuEdges{540, none, none, 210};
        // Vertically the pointer gives the bottom edge, 720 - 515 = 205, so the menu opens upwards
        // from it.
        QTest::newRow("left-relative")
            << "left-relative" << true << MenuEdges{none, 1080, 205, none};
        QTest::newRow("right-relative")
            << "right-relative" << true << MenuEdges{none, none, 205, 300};
        QTest::newRow("relative-left")
            << "relative-left" << true << MenuEdges{none, none, 205, 200};
        // With both words relative just the vertical edge is set; no horizontal one is chosen.
        QTest::newRow("relative-relative")
            << "relative-relative" << true << MenuEdges{none, none, 205, none};
        // An unknown side drops its own edge, but the alignment is still applied.
        QTest::newRow("unknown side") << "middle-left" << true << MenuEdges{none, none, none, 200};
        QTest::newRow("no alignment") << "top" << true << MenuEdges{none, none, 220, none};
    }
    void placement() {
        QFETCH(QString, sideAlign);
        QFETCH(bool, measured);
        QFETCH(MenuEdges, expected);
        // The element's origin is not passed; it follows from the two points: (210 - 10, 515 - 15)
        // = (200, 500).
        const MenuEdges edges = placeContextMenu(
            {210, 515}, {10, 15}, measured ? QSizeF(100, 40) : QSizeF(0, 0), {1280, 720}, sideAlign);
        QCOMPARE(edges.top, expected.top);
        QCOMPARE(edges.right, expected.right);
        QCOMPARE(edges.bottom, expected.bottom);
        QCOMPARE(edges.left, expected.left);
    }

    void originFromTheEdges() {
        const QSizeF window(1280, 720);
        const QSizeF menu(150, 90);
        // "top-left" at the bottom of the window: the menu ends where the element begins.
        QCOMPARE(menuOrigin({none, none, 220, 200}, menu, window), QPointF(200, 410));
        // A right edge is turned into x by taking off the menu's width too: 1280 - 980 - 150 =
        // 150. The top is used as it is.
        QCOMPARE(menuOrigin({540, 980, none, none}, menu, window), QPointF(150, 540));
        QCOMPARE(menuOrigin({}, menu, window), QPointF(0, 0));
    }
};

QTEST_GUILESS_MAIN(TstContextMenuPlacement)
#include "tst_context_menu_placement.moc"
