#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include "plugins/KeychainCredentialStore.h"

// Talks to the real Secret Service of the test's D-Bus session (./test starts one with an
// unlocked gnome-keyring). The second registration of this test runs it with no D-Bus at all.
class TstKeychainCredentialStore : public QObject {
    Q_OBJECT

    static bool withoutKeyring() { return qEnvironmentVariableIsSet("PARLORA_TEST_NO_KEYRING"); }

    // A key of its own, so a running application's "token" is never touched.
    const QString key = QStringLiteral("token-test-%1").arg(QCoreApplication::applicationPid());

private slots:
    void roundTripsThroughTheKeyring() {
        if (withoutKeyring())
            QSKIP("needs the keyring");
        KeychainCredentialStore store;
        using Status = CredentialStore::Status;

        QCOMPARE(QCoro::waitFor(store.read(key)).status, Status::NotFound);
        QCOMPARE(QCoro::waitFor(store.write(key, "first")).status, Status::Ok);
        QCOMPARE(QCoro::waitFor(store.write(key, "second ключ")).status, Status::Ok);
        const auto read = QCoro::waitFor(store.read(key));
        QCOMPARE(read.status, Status::Ok);
        QCOMPARE(read.value, QStringLiteral("second ключ"));

        // Another instance (a later start of the application) sees the same secret.
        QCOMPARE(QCoro::waitFor(KeychainCredentialStore().read(key)).value, "second ключ");

        QCOMPARE(QCoro::waitFor(store.remove(key)).status, Status::Ok);
        QCOMPARE(QCoro::waitFor(store.read(key)).status, Status::NotFound);
        QCOMPARE(QCoro::waitFor(store.remove(key)).status, Status::Ok);
    }

    void reportsUnavailableWithoutAKeyringAndWritesNothingElsewhere() {
        if (!withoutKeyring())
            QSKIP("runs in the registration without D-Bus");
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        KeychainCredentialStore store;
        using Status = CredentialStore::Status;
        const auto written = QCoro::waitFor(store.write(key, "secret"));
        QCOMPARE(written.status, Status::Unavailable);
        QVERIFY(!written.message.isEmpty());
        QCOMPARE(QCoro::waitFor(store.read(key)).status, Status::Unavailable);
        QCOMPARE(QCoro::waitFor(store.remove(key)).status, Status::Unavailable);
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
    }
};

QTEST_GUILESS_MAIN(TstKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
