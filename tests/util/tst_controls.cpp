// The basic controls, context menus and image viewer of the Parlora module, offscreen.
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "core/registry/Registry.h"
#include "core/util/image_cache/ImageCache.h"

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Pictures are cached in a folder of the test's own.
        Registry::instance().put(
            std::make_unique<ImageCache>(m_cache.filePath("images"), TimeSource::system()), {},
            true);
    }
    void cleanupTestCase() { Registry::instance().clear(); }

private:
    QTemporaryDir m_cache;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_controls, Setup)
#include "tst_controls.moc"
