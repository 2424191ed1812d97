// The gallery of common controls rendered offscreen, saved in the build tree as
// artifacts/controls-gallery.png for a look by eye; the checks make sure it really drew.
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/util/image_cache/CachedImage.h"

class TstControlsGallery : public QObject {
    Q_OBJECT

private slots:
    void galleryRendersEveryControl() {
        // Drawn in software: the same picture on any machine, with or without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setSource(QUrl::fromLocalFile(
            QStringLiteral(PARLORA_SOURCE_DIR "/tests/gallery/ControlsGallery.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QMetaObject::invokeMethod(view.rootObject(), "openMenu");

        // Every picture has either loaded or fallen back before the shot.
        const auto pictures = view.rootObject()->findChildren<CachedImage*>();
        QVERIFY(pictures.size() > 10);
        for (auto* picture : pictures)
            QTRY_VERIFY_WITH_TIMEOUT(picture->status() != CachedImage::Status::Loading, 5000);
        QTRY_VERIFY(view.contentItem()->findChild<QObject*>("contextMenuList"));

        const QImage shot = view.grabWindow();
        QCOMPARE(shot.size(), QSize(1280, 720));
        // Not one flat colour: the controls were drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 8)
            for (int x = 0; x < shot.width(); x += 8) colours.insert(shot.pixel(x, y));
        QVERIFY(colours.size() > 20);

        const QString artifacts = QStringLiteral(PARLORA_BINARY_DIR "/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        QVERIFY(shot.save(artifacts + "/controls-gallery.png"));
    }
};

QTEST_MAIN(TstControlsGallery)
#include "tst_controls_gallery.moc"
