#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include "core/Export.h"

class QQmlComponent;
class QQuickItem;

// Opens context menus over the window's content (QML singleton `ContextMenus`). A menu is
// placed beside the clicked element by a side-and-alignment rule (see placeContextMenu) and
// closes on a click anywhere outside it, which does not reach what lies beneath, or when its
// content calls `menu.close()`. Several menus can be open at once.
class PARLORA_APP_EXPORT ContextMenus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Opens a menu whose content `builder` makes. `element` is the clicked item; it counts
    // with its size when `measureElement` is true, else as a point. `position` is the click in
    // window coordinates and `localPosition` the same point inside `element`. Content that
    // declares a `menu` property gets the menu, to close it. Returns the menu (a Popup), or
    // null when it cannot be made.
    Q_INVOKABLE QObject* show(QQuickItem* element, QQmlComponent* builder, QPointF position,
                              QPointF localPosition, const QString& sideAlign,
                              bool measureElement = false);

    // A ready-made menu of text items, "top-left" of the element: `itemLabel(item)` gives each
    // item's text, and a click on one closes the menu and then calls `onSelect(item)`.
    Q_INVOKABLE QObject* showList(QQuickItem* element, const QVariantList& items,
                                  const QJSValue& itemLabel, QPointF position,
                                  QPointF localPosition, const QJSValue& onSelect, qreal maxWidth);

    // Where a menu of the given size goes in the window by its edges (NaN: not set).
    Q_INVOKABLE QPointF origin(qreal top, qreal right, qreal bottom, qreal left, qreal menuWidth,
                               qreal menuHeight, qreal windowWidth, qreal windowHeight) const;

private:
    QObject* open(QQuickItem* element, const QString& file, QVariantMap properties,
                  QPointF position, QPointF localPosition, const QString& sideAlign,
                  bool measureElement);
};
