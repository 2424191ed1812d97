#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

#include "core/Export.h"

// Where a context menu goes: up to four edges, each a distance from that edge of the window.
struct PARLORA_APP_EXPORT MenuEdges {
    std::optional<qreal> top;
    std::optional<qreal> right;
    std::optional<qreal> bottom;
    std::optional<qreal> left;

    bool operator==(const MenuEdges&) const = default;
};

// The edges of a menu opened by a click at `position` (window coordinates), `localPosition`
// being the same point inside the clicked element of size `element` (0 × 0 when the element
// is not measured), in a window of size `window`. `sideAlign` is a side and an alignment
// joined by "-": the side ("top", "left", "right", "bottom", "relative") says on which side of
// the element the menu opens, the alignment ("left", "right", "top", "bottom", "relative")
// which of its edges lines up with the element's.
PARLORA_APP_EXPORT MenuEdges placeContextMenu(QPointF position, QPointF localPosition,
                                              QSizeF element, QSizeF window,
                                              const QString& sideAlign);

// The top-left corner of a menu of size `menu` placed by `edges` in the window; an axis with
// no edge set starts at 0.
PARLORA_APP_EXPORT QPointF menuOrigin(const MenuEdges& edges, QSizeF menu, QSizeF window);
