/*
 * Creates context menus from QML files and places them over the window's content. show and
 * showList only gather the properties of their own menu file; open then turns the click into
 * edges, creates the menu with them and hands it to the window's content item. Later, origin takes
 * the edges back together with the menu's size and gives the corner. A menu that cannot be made is
 * logged and returned as null.
 */
#include "screens/common/context_menu/ContextMenus.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>

#include "screens/common/context_menu/ContextMenuPlacement.h"

Q_LOGGING_CATEGORY(lcContextMenu, "parlora.contextmenu")

namespace {

// An absent edge travels to QML as NaN.
qreal edge(const std::optional<qreal>& value) {
    return value.value_or(std::nan(""));
}

// The reverse of edge(). NaN is unequal even to itself, so an ordinary comparison could not find
// it.
std::optional<qreal> edgeFrom(qreal value) {
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

}  // namespace

QPointF ContextMenus::origin(qreal top, qreal right, qreal bottom, qreal left, qreal menuWidth,
                             qreal menuHeight, qreal windowWidth, qreal windowHeight) const {
    // The values follow the field order of MenuEdges: top, right, bottom, left. All four have the
    // same type, so a swapped pair would still compile.
    const MenuEdges edges{edgeFrom(top), edgeFrom(right), edgeFrom(bottom), edgeFrom(left)};
    return menuOrigin(edges, {menuWidth, menuHeight}, {windowWidth, windowHeight});
}

QObject* ContextMenus::show(QQuickItem* element, QQmlComponent* builder, QPointF position,
                            QPointF localPosition, const QString& sideAlign, bool measureElement) {
    if (!builder) {
        qCWarning(lcContextMenu) << "a context menu needs content";
        return nullptr;
    }
    return open(element, QStringLiteral("qrc:/Parlora/ContextMenu.qml"),
                {{QStringLiteral("builder"), QVariant::fromValue(builder)}}, position,
                localPosition, sideAlign, measureElement);
}

QObject* ContextMenus::showList(QQuickItem* element, const QVariantList& items,
                                const QJSValue& itemLabel, QPointF position, QPointF localPosition,
                                const QJSValue& onSelect, qreal maxWidth) {
    // With "top-left" the menu's bottom edge meets the element's top and their left edges line up.
    return open(element, QStringLiteral("qrc:/Parlora/ContextMenuList.qml"),
                {{QStringLiteral("items"), items},
                 {QStringLiteral("itemLabel"), QVariant::fromValue(itemLabel)},
                 {QStringLiteral("selectItem"), QVariant::fromValue(onSelect)},
                 {QStringLiteral("maxWidth"), maxWidth}},
                position, localPosition, QStringLiteral("top-left"), true);
}

QObject* ContextMenus::open(QQuickItem* element, const QString& file, QVariantMap properties,
                            QPointF position, QPointF localPosition, const QString& sideAlign,
                            bool measureElement) {
    // An item that no QML engine created has no engine, and an item outside a scene has no window.
    // Both are needed below, so either case ends here.
    QQmlEngine* engine = element ? qmlEngine(element) : nullptr;
    QQuickWindow* window = element ? element->window() : nullptr;
    if (!engine || !window) {
        qCWarning(lcContextMenu) << "a context menu needs an element shown in a window";
        return nullptr;
    }
    // With a size of 0 × 0, "right" and "bottom" start from the element's top-left corner instead
    // of its far edges.
    const QSizeF size = measureElement ? element->size() : QSizeF(0, 0);
    const MenuEdges edges =
        placeContextMenu(position, localPosition, size, window->size(), sideAlign);
    // These go in as initial properties, so they are set before the menu's creation completes.
    properties.insert(QStringLiteral("parent"), QVariant::fromValue(window->contentItem()));
    properties.insert(QStringLiteral("edgeTop"), edge(edges.top));
    properties.insert(QStringLiteral("edgeRight"), edge(edges.right));
    properties.insert(QStringLiteral("edgeBottom"), edge(edges.bottom));
    properties.insert(QStringLiteral("edgeLeft"), edge(edges.left));

    QQmlComponent component(engine, QUrl(file));
    QObject* menu = component.createWithInitialProperties(properties, qmlContext(element));
    if (!menu) {
        qCWarning(lcContextMenu) << component.errorString();
        return nullptr;
    }
    // The window's content keeps the menu alive while it is open; it destroys itself when it
    // closes.
    menu->setParent(window->contentItem());
    // QML refuses destroy() on an object that C++ owns, so the menu could not remove itself
    // without this.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::JavaScriptOwnership);
    return menu;
}
