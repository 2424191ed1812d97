/*
 * Checks how AppConfig reads an ini file into addresses and keys, where it looks for that file,
 * and how the image path helpers build on the result. The file tests write a small configuration
 * into a temporary folder, load it by path and compare what the getters return. The helper tests
 * skip the file and construct AppConfig from a hash of keys. The Registry is shared by the whole
 * process, so the test that fills it also empties it.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/config/AppConfig.h"
#include "core/config/ConfigPaths.h"
#include "core/registry/Registry.h"

class TstAppConfig : public QObject {
    Q_OBJECT

private slots:
    // Every expected value differs from the others, so a getter that read a neighbour's key would
    // be caught.
    void readsEveryKeyOfTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("parlora.conf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The blanks around the analytics key must be gone in analyticsKey(), and the colons in
        // app_id must survive.
        file.write(
            "[api]\n"
            "base_url=https://api.example.test\n"
            "site_url=https://example.test\n"
            "[chat_server]\nbase_url=https://chat.example.test\n"
            "[cdn]\nbase_url=https://cdn.example.test\n"
            "[updates]\nfeed_url=https://updates.example.test/app/v2/appcast.xml\n"
            "[crash]\ndsn=https://key@crash.example.test/7\n"
            "[analytics]\nkey=  analytics-key  \n"
            "[cloud]\napi_key=cloud-key\nproject_id=proj\napp_id=1:2:web:3\n"
            "messaging_sender_id=42\ndatabase_url=https://db.example.test\n"
            "[other]\nunknown=ignored\n");
        // Closing writes the buffered text to disk; load() gets just the path and could otherwise
        // meet an empty file.
        file.close();

        const auto config = AppConfig::load(path);
        QCOMPARE(config->apiBaseUrl(), "https://api.example.test");
        QCOMPARE(config->apiSiteUrl(), "https://example.test");
        QCOMPARE(config->chatServerBaseUrl(), "https://chat.example.test");
        QCOMPARE(config->cdnBaseUrl(), "https://cdn.example.test");
        QCOMPARE(config->updatesFeedUrl(), "https://updates.example.test/app/v2/appcast.xml");
        QCOMPARE(config->crashDsn(), "https://key@crash.example.test/7");
        QCOMPARE(config->analyticsKey(), "analytics-key");
        QCOMPARE(config->cloudApiKey(), "cloud-key");
        QCOMPARE(config->cloudProjectId(), "proj");
        QCOMPARE(config->cloudAppId(), "1:2:web:3");
        QCOMPARE(config->cloudMessagingSenderId(), "42");
        QCOMPARE(config->cloudDatabaseUrl(), "https://db.example.test");
        // The file does hold "ignored" under this key, so the empty result shows that value()
        // answers for known keys alone.
        QVERIFY(config->value("other/unknown").isEmpty());
    }

    // A key with nothing after the equals sign and a key that is not in the file at all count
    // alike as not configured.
    void anAbsentOrEmptyValueIsNotConfigured() {
        QTemporaryDir dir;
        const QString path = dir.filePath("parlora.conf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[api]\nbase_url=\n[cdn]\nbase_url=https://a.test/x,y\n");
        file.close();
        const auto config = AppConfig::load(path);
        QVERIFY(!config->isConfigured(AppConfig::kApiBaseUrl));
        QVERIFY(!config->isConfigured(AppConfig::kCrashDsn));
        // QSettings splits unquoted commas into a list; the address stays whole.
        QCOMPARE(config->cdnBaseUrl(), "https://a.test/x,y");

        // A path without a file still yields an object that can be asked, with every known key
        // unconfigured.
        const auto missing = AppConfig::load(dir.filePath("nothing-here.conf"));
        for (const QString& key : AppConfig::keys())
            QVERIFY2(!missing->isConfigured(key), qPrintable(key));
    }

    // The variable wins and comes back unchanged. It has to be unset before the second half, or
    // the XDG folder would not be consulted.
    void pathComesFromTheEnvironmentOrTheXdgConfigFolder() {
        qputenv("PARLORA_CONFIG", "/etc/somewhere/p.conf");
        QCOMPARE(AppConfig::defaultPath(), "/etc/somewhere/p.conf");
        qunsetenv("PARLORA_CONFIG");
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QCOMPARE(AppConfig::defaultPath(), dir.path() + "/parlora/parlora.conf");
    }

    void currentIsTheRegisteredInstance() {
        auto& registry = Registry::instance();
        // Ownership moves into the registry, and the raw pointer it returns is kept just to
        // compare identity; do not use it after clear().
        auto* held = registry.put(
            std::make_unique<AppConfig>(QHash<QString, QString>{{AppConfig::kCdnBaseUrl, "x"}}), {},
            true);
        QCOMPARE(&AppConfig::current(), held);
        registry.clear();
    }

    void imagePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString site = "https://site.test";
        QTest::newRow("relative") << "/files/a.pdf" << site + "/files/a.pdf";
        QTest::newRow("relative holding http")
            << "/files/http-guide.pdf" << site + "/files/http-guide.pdf";
        QTest::newRow("relative holding https://")
            << "/go?to=https://x.test/a.pdf" << site + "/go?to=https://x.test/a.pdf";
        QTest::newRow("https") << "https://cdn.test/a.pdf"
                               << "https://cdn.test/a.pdf";
        QTest::newRow("http") << "http://cdn.test/a.pdf"
                              << "http://cdn.test/a.pdf";
        QTest::newRow("upper-case scheme") << "HTTPS://cdn.test/a"
                                           << "HTTPS://cdn.test/a";
    }

    void imagePaths() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Site and CDN have different hosts, so the results show which one each helper uses:
        // documents and their icons the site, the default photo the CDN.
        const AppConfig config({{AppConfig::kApiSiteUrl, "https://site.test"},
                                {AppConfig::kCdnBaseUrl, "https://cdn.test"}});
        QCOMPARE(getDocumentIcoPathReanimate(path, config), expected);
        QCOMPARE(getDocumentIcoPath("pdf", config),
                 "https://site.test/common/images/files/icon-file-pdf@2x.png");
        QCOMPARE(getDefaultPhotoPath(config), "https://cdn.test/img/avatars/nophoto.png");
    }
};

QTEST_GUILESS_MAIN(TstAppConfig)
#include "tst_app_config.moc"
