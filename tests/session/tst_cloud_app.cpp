/*
 * Checks how the cloud options are put together from a JSON document and the application's
 * configuration, and that the default cloud application is created once. The option tests mostly
 * write a small document into a temporary directory and check what is read back; cleanup() empties
 * the shared registry between tests.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/infrastructure/firebase/client/CloudApp.h"
#include "core/registry/Registry.h"

class TstCloudApp : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Reuses one file name, so a new call replaces the former document. The local QFile closes on
    // return, which puts the content on disk before the caller reads it; an empty path means the
    // file could not be opened.
    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("options.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

private slots:
    void cleanup() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void documentValuesWinAndEmptyOnesComeFromConfiguration() {
        const CloudOptions configured{"cfg-key", "cfg-project", "cfg-app", "cfg-sender",
                                      "https://cfg.example"};
        const auto options = CloudApp::readOptions(
            write("{\"apiKey\": \"\", \"projectId\": \"doc-project\", \"appId\": 5,"
                  " \"databaseURL\": \"https://doc.example\"}"),
            configured);
        QCOMPARE(options.apiKey, "cfg-key");                   // empty in the document
        QCOMPARE(options.projectId, "doc-project");            // the document's own
        QCOMPARE(options.appId, "cfg-app");                    // not a text
        QCOMPARE(options.messagingSenderId, "cfg-sender");     // absent
        QCOMPARE(options.databaseUrl, "https://doc.example");  // "databaseURL"
    }

    void theShippedDocumentLeavesEverythingToConfiguration() {
        const CloudOptions configured{"k", "p", "a", "s", "https://db.example"};
        QCOMPARE(CloudApp::readOptions(":/assets/files/firebase-config.json", configured),
                 configured);
    }

    void aMissingOrMalformedDocumentFails() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 CloudApp::readOptions(dir.filePath("absent.json"), {}));
        // "[1, 2]" parses but is not an object, while "{oops" does not parse at all; both throw,
        // as the absent file does.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CloudApp::readOptions(write("[1, 2]"), {}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CloudApp::readOptions(write("{oops"), {}));
    }

    void theDefaultApplicationIsMadeOnce() {
        QCOMPARE(CloudApp::defaultApp(), nullptr);
        auto* first = CloudApp::initializeApp(CloudOptions{"first"});
        // The second options are dropped: the call returns the first application, whose key stays
        // "first".
        auto* second = CloudApp::initializeApp(CloudOptions{"second"});
        QCOMPARE(second, first);
        QCOMPARE(CloudApp::defaultApp()->options().apiKey, "first");
    }
};

QTEST_GUILESS_MAIN(TstCloudApp)
#include "tst_cloud_app.moc"
