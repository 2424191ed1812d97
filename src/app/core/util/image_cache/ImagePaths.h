#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include "core/Export.h"

// Picture addresses QML needs (singleton `ImagePaths`).
class PARLORA_APP_EXPORT ImagePaths : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl defaultPhoto READ defaultPhoto CONSTANT)

public:
    using QObject::QObject;

    // The configured default avatar on the CDN; without a configured CDN, the one among the
    // assets, so an avatar never stays blank.
    static QUrl defaultPhoto();
};
