// Pasted and dropped items: what becomes an attachment, inserted text or nothing, and the
// files written for pictures from the clipboard.
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "screens_desktop/chat/show/PasteItems.h"

using paste_items::Decision;
using paste_items::Item;

// The data table keeps its cells by meta type, so Decision has to be known there for addColumn and
// QFETCH to carry it.
Q_DECLARE_METATYPE(paste_items::Decision)

class TstPasteItems : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with items() by the _data suffix and runs items() once for each row. A
    // row streams its cells in the order of the columns, so a new column needs a value at the same
    // place in every row.
    void items_data() {
        QTest::addColumn<QString>("fileName");   // a file reference, or "" for none
        QTest::addColumn<QString>("imageMime");  // picture data offered, or ""
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<Decision>("decision");

        QTest::newRow("screenshot") << ""
                                    << "image/png"
                                    << "" << true << false << Decision::ImageFile;
        QTest::newRow("jpeg picture") << ""
                                      << "image/jpeg"
                                      << "" << true << false << Decision::ImageFile;
        // Differs from "screenshot" only in editing, which turns ImageFile into Skip. Text pasted
        // while editing is still inserted, as a later row shows.
        QTest::newRow("picture while editing") << ""
                                               << "image/png"
                                               << "" << true << true << Decision::Skip;
        QTest::newRow("copied text pasted") << ""
                                            << ""
                                            << "hello" << true << false << Decision::InsertText;
        QTest::newRow("text pasted while editing")
            << ""
            << ""
            << "hello" << true << true << Decision::InsertText;
        // With paste false the same "hello" that a paste inserts is skipped.
        QTest::newRow("text dropped") << ""
                                      << ""
                                      << "hello" << false << false << Decision::Skip;
        QTest::newRow("dropped pdf") << "report.pdf"
                                     << ""
                                     << "" << false << false << Decision::DocumentFile;
        // The extension is matched whatever its case: REPORT.PDF is decided like report.pdf.
        QTest::newRow("dropped PDF in capitals") << "REPORT.PDF"
                                                 << ""
                                                 << "" << false << false << Decision::DocumentFile;
        QTest::newRow("dropped jpg") << "photo.jpg"
                                     << ""
                                     << "" << false << false << Decision::ImageFile;
        QTest::newRow("dropped PNG") << "photo.PNG"
                                     << ""
                                     << "" << false << false << Decision::ImageFile;
        QTest::newRow("dropped executable") << "tool.sh"
                                            << ""
                                            << "" << false << false << Decision::Skip;
        QTest::newRow("dropped without extension") << "README"
                                                   << ""
                                                   << "" << false << false << Decision::Skip;
        QTest::newRow("file pasted while editing") << "report.pdf"
                                                   << ""
                                                   << "" << true << true << Decision::Skip;
        // A file manager offers the file's name as text too: the file wins.
        QTest::newRow("file and its name as text")
            << "notes.txt"
            << ""
            << "notes.txt" << true << false << Decision::DocumentFile;
    }

    void items() {
        QFETCH(QString, fileName);
        QFETCH(QString, imageMime);
        QFETCH(QString, text);
        QFETCH(bool, paste);
        QFETCH(bool, editing);
        QFETCH(Decision, decision);
        QMimeData mime;
        // An empty cell leaves its format out of the mime data altogether, instead of offering an
        // empty one.
        if (!fileName.isEmpty())
            mime.setUrls({QUrl::fromLocalFile("/home/op/" + fileName)});
        // These bytes are no real image, so ImageFile has to be decided without decoding them.
        if (!imageMime.isEmpty())
            mime.setData(imageMime, QByteArray("picture bytes"));
        if (!text.isEmpty())
            mime.setText(text);
        const auto items = paste_items::fromMimeData(mime);
        // Guards items[0] below, since a failed QCOMPARE leaves the function. It also checks that
        // notes.txt, offered as both URL and text, gives one item and not two.
        QCOMPARE(items.size(), 1);
        QCOMPARE(paste_items::decide(items[0], paste, editing), decision);
    }

    // Several files keep their order; one that cannot be read does not drop the others.
    void unreadableFileSkippedOthersKept() {
        QTemporaryDir dir;
        // Opening for writing creates the two files, empty; gone.pdf is named further down but
        // never created.
        QFile a(dir.filePath("a.pdf")), c(dir.filePath("c.TXT"));
        QVERIFY(a.open(QIODevice::WriteOnly) && c.open(QIODevice::WriteOnly));
        a.close();
        c.close();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a.fileName()),
                      QUrl::fromLocalFile(dir.filePath("gone.pdf")),
                      QUrl("https://example.com/remote.pdf"), QUrl::fromLocalFile(c.fileName())});
        QStringList names;
        for (const Item& item : paste_items::fromMimeData(mime)) {
            // Both flags are false, so each item is decided as a drop outside editing.
            const auto attachment = paste_items::toAttachment(
                item, paste_items::decide(item, false, false), dir.path(), 1);
            // The remote URL may be left out by fromMimeData or give no attachment here; the test
            // accepts either, as long as its name is not listed.
            if (attachment)
                names.append(attachment->name() + ":" + toString(attachment->type()));
        }
        QCOMPARE(names, (QStringList{"a.pdf:AttachmentType.doc", "c.TXT:AttachmentType.doc"}));
    }

    // Pictures from the clipboard become "file_<microseconds>.<format extension>"; a name
    // already taken is never overwritten.
    void picturesWrittenToNewFiles() {
        QTemporaryDir dir;
        // Only the path is built here. The folder does not exist yet, so the first toAttachment
        // call succeeds only if it creates it.
        const QString folder = dir.filePath("parlora_temp");
        Item item;
        item.kind = Item::ImageData;
        item.extension = "jpeg";
        item.data = "first";
        const auto first =
            paste_items::toAttachment(item, Decision::ImageFile, folder, 1700000000123456);
        QVERIFY(first);
        QCOMPARE(first->name(), "file_1700000000123456.jpeg");
        QVERIFY(first->type() == AttachmentType::image);
        item.data = "second";
        // The same microsecond value as before forces a name clash, and the second picture gets _1
        // before its extension.
        const auto second =
            paste_items::toAttachment(item, Decision::ImageFile, folder, 1700000000123456);
        QVERIFY(second);
        QCOMPARE(second->name(), "file_1700000000123456_1.jpeg");
        // The new name alone would not prove that the first file was left as it was, so its
        // content is read back.
        QFile f(first->path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("first"));
    }
};

// Runs on a QCoreApplication, so the test needs no display; pictures are handled here as plain
// bytes.
QTEST_GUILESS_MAIN(TstPasteItems)
#include "tst_paste_items.moc"
