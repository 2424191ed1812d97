/*
 * Turns a click on an element into distances from the window's edges, and those distances into a
 * top-left corner. The side part of the rule is applied first and the alignment part second. Right
 * and bottom edges can be set without the menu's size, which only menuOrigin needs.
 */
#include "screens/common/context_menu/ContextMenuPlacement.h"

MenuEdges placeContextMenu(QPointF position, QPointF localPosition, QSizeF element, QSizeF window,
                           const QString& sideAlign) {
    // The element's top-left corner in the window: a click at (300, 200) that lies (10, 5) inside
    // the element gives (290, 195).
    const QPointF origin = position - localPosition;
    const qreal w = element.width();
    const qreal h = element.height();
    const qreal W = window.width();
    const qreal H = window.height();
    const QString side = sideAlign.section(u'-', 0, 0);
    const QString align = sideAlign.section(u'-', 1, 1);

    MenuEdges edges;
    if (side == u"top")
        edges.bottom = H - origin.y();
    else if (side == u"left")
        edges.right = W - origin.x();
    else if (side == u"right")
        edges.left = origin.x() + w;
    else if (side == u"bottom")
        edges.top = origin.y() + h;
    else if (side == u"relative")
        edges.bottom = H - position.y();

    // A relative alignment follows the click, not the element, on the axis the side left open.
    if (align == u"relative") {
        if (side == u"top" || side == u"bottom")
            edges.left = position.x();
        else if (side == u"left" || side == u"right")
            edges.bottom = H - position.y();
    } else if (align == u"left") {
        edges.left = origin.x();
    } else if (align == u"right") {
        edges.right = W - origin.x() - w;
    } else if (align == u"top") {
        edges.top = origin.y();
    } else if (align == u"bottom") {
        edges.bottom = H - origin.y() - h;
    }
    return edges;
}

// Left wins over right, and top over bottom. With bottom 405 in a window 600 high, a menu 100 high
// starts at 600 - 405 - 100 = 95.
QPointF menuOrigin(const MenuEdges& edges, QSizeF menu, QSizeF window) {
    qreal x = 0;
    if (edges.left)
        x = *edges.left;
    else if (edges.right)
        x = window.width() - *edges.right - menu.width();
    qreal y = 0;
    if (edges.top)
        y = *edges.top;
    else if (edges.bottom)
        y = window.height() - *edges.bottom - menu.height();
    return {x, y};
}
