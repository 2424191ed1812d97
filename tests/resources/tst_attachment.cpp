/*
 * Checks how an attachment's extension is cut from its name and how its type is written as text.
 */
#include <QtTest>

#include "screens_desktop/chat/show/models/Attachment.h"

class AttachmentTest : public QObject {
    Q_OBJECT

private slots:
    void extension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper case") << "Report.PDF"
                                    << "pdf";
        // Without a dot the whole name counts as the extension, so archive gives archive; with a
        // trailing dot it is empty.
        QTest::newRow("no dot") << "archive"
                                << "archive";
        QTest::newRow("last dot") << "a.b.JPG"
                                  << "jpg";
        QTest::newRow("trailing dot") << "name."
                                      << "";
    }
    void extension() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        // The path /tmp/x has no dot, so the expected value must come from the name.
        QCOMPARE(Attachment(name, QStringLiteral("/tmp/x"), AttachmentType::doc).extension(),
                 extension);
    }

    void textForm() {
        QCOMPARE(toString(AttachmentType::image), QStringLiteral("AttachmentType.image"));
        QCOMPARE(toString(AttachmentType::doc), QStringLiteral("AttachmentType.doc"));
    }
};

QTEST_GUILESS_MAIN(AttachmentTest)
#include "tst_attachment.moc"
