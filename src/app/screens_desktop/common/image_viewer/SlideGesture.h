#pragma once

#include <QObject>
#include <QQmlEngine>

#include "core/Export.h"

// How the image viewer answers the operator dragging its picture away (QML singleton
// `SlideGesture`): the backdrop fades with the distance, and a release far enough away closes
// the viewer; a shorter drag springs back.
class PARLORA_APP_EXPORT SlideGesture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A release this far, as a share of the page's shorter side, closes the page.
    static constexpr qreal dismissShare = 0.2;

    using QObject::QObject;

    // The backdrop's opacity for a drag of (dx, dy) on a page of the given size: 1 at rest,
    // falling to 0 at twice the closing distance.
    Q_INVOKABLE qreal backdropOpacity(qreal dx, qreal dy, qreal width, qreal height) const;
    // Whether a release after a drag of (dx, dy) closes the page.
    Q_INVOKABLE bool dismisses(qreal dx, qreal dy, qreal width, qreal height) const;
};
