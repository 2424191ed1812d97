#pragma once

#include <QQmlEngine>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// Loads one of the application's pages ("DChatListPage") into `view` at `size`, the page
// following the window's size, with `properties` set before the page is built. The caller
// checks `view.status()` and shows the window.
inline void loadPage(QQuickView& view, const QString& page, const QVariantMap& properties,
                     QSize size) {
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setInitialProperties(properties);
    view.setSource(QUrl(QStringLiteral("qrc:/Parlora/%1.qml").arg(page)));
}
