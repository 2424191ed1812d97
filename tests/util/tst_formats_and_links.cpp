// Accepted attachment formats, and which outside addresses are opened.
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>

#include "core/util/file_helper/FileHelper.h"
#include "core/util/helpers/UrlLauncher.h"

namespace {

// Receives what QDesktopServices hands to a registered scheme handler.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // The addresses in order of arrival; their number shows whether something was opened at all.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, so it must match the "open" given to
    // setUrlHandler().
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class TstFormatsAndLinks : public QObject {
    Q_OBJECT

private slots:
    // The order is part of the contract: the file list comes first, then the images. Index 2 below
    // is therefore JPEG and index 4 GIF.
    void dropFormatsInOrder() {
        const auto formats = getDropFormats();
        QCOMPARE(formats.size(), 15);
        QStringList mimeTypes;
        for (const auto& format : formats) mimeTypes.append(format.mimeType);
        QCOMPARE(mimeTypes.first(),
                 QString("text/uri-list"));  // a file dropped from a file manager
        QCOMPARE(mimeTypes.mid(1, 4),
                 (QStringList{"image/png", "image/jpeg", "image/bmp", "image/gif"}));
        QCOMPARE(mimeTypes.last(), QString("video/mp4"));
        QCOMPARE(formats.at(4).appleTypes, (QStringList{"com.compuserve.gif", "public.gif"}));
        QCOMPARE(formats.at(2).windowsName, QString("JFIF"));
    }

    void imageAndDocumentTypes() {
        QStringList images;
        for (const auto& type : getImageAllowTypes()) images.append(type.extension);
        QCOMPARE(images, (QStringList{"png", "jpeg", "bmp", "gif"}));
        QCOMPARE(getImageAllowTypes().at(1).format.mimeType, QString("image/jpeg"));

        const auto documents = getFileAllowTypes();
        // The keys are compared in their listed order, which is not alphabetical, so the container
        // has to preserve insertion order.
        QCOMPARE(documents.keys(), (QList<QString>{"txt", "pdf", "xls", "xlsx", "csv", "doc",
                                                   "docx", "zip", "rar", "mp4"}));
        QCOMPARE(documents.value("xlsx").format.mimeType,
                 QString("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        // "jpg" is neither an image nor a document extension.
        QVERIFY(!documents.contains("jpg"));
        QVERIFY(!images.contains("jpg"));
    }

    // Four schemes are accepted, in any letter case. The scheme alone is not enough: a web address
    // also needs a host, and "mailto:" needs something after the colon.
    void onlyWebMailAndPhoneAddressesOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/page?a=1" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:ivan@example.com" << true;
        QTest::newRow("tel") << "tel:+79161234567" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "steam://run/1" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
        QTest::newRow("relative") << "/files/a.pdf" << false;
    }
    void onlyWebMailAndPhoneAddressesOpen() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // The check and the actual opening are tested separately, so the two cannot drift apart.
        QCOMPARE(UrlLauncher::canOpenUrl(QUrl(address)), opens);

        UrlSink sink;
        UrlLauncher launcher;
        const QString scheme = QUrl(address).scheme().toLower();
        if (!scheme.isEmpty())
            QDesktopServices::setUrlHandler(scheme, &sink, "open");
        QCOMPARE(launcher.openText(address), opens);
        QCOMPARE(sink.opened.size(), opens ? 1 : 0);
        if (!scheme.isEmpty())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Outer spaces are trimmed, while the inner space and the Cyrillic letters are encoded as
    // UTF-8: "о" becomes %D0%BE and the space %20.
    void textAddressesArePercentEncodedAsAWhole() {
        UrlSink sink;
        UrlLauncher launcher;
        QDesktopServices::setUrlHandler("https", &sink, "open");
        QVERIFY(launcher.openText(" https://avito.ru/объявление 1 "));
        QCOMPARE(sink.opened.size(), 1);
        QCOMPARE(sink.opened.first().toEncoded(),
                 QByteArray("https://avito.ru/"
                            "%D0%BE%D0%B1%D1%8A%D1%8F%D0%B2%D0%BB%D0%B5%D0%BD%D0%B8%D0%B5%201"));
        QDesktopServices::unsetUrlHandler("https");
    }

    // A visitor's page or referrer arrives already encoded: it is opened as it is, never
    // encoded a second time.
    void encodedAddressesAreOpenedAsTheyAre() {
        UrlSink sink;
        UrlLauncher launcher;
        QDesktopServices::setUrlHandler("https", &sink, "open");
        QVERIFY(launcher.openText("https://shop.example/p?q=%D0%B0&r=a%20b"));
        QCOMPARE(sink.opened.size(), 1);
        // Encoding again would turn each "%" into "%25", so %D0%B0 would arrive as %25D0%25B0 and
        // name a different page.
        QCOMPARE(sink.opened.first().toEncoded(),
                 QByteArray("https://shop.example/p?q=%D0%B0&r=a%20b"));
        QDesktopServices::unsetUrlHandler("https");
    }
};

// QDesktopServices belongs to Qt GUI, so this test needs a GUI application rather than the guiless
// main.
QTEST_MAIN(TstFormatsAndLinks)
#include "tst_formats_and_links.moc"
