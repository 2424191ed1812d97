// The texts of system messages beyond plain text: the visitor's introduction as rich text
// whose links open the stored values (a masked phone still dials the number as stored), with
// every value escaped and only safe addresses linked; auto-replies with references decoded.
#include <QTest>

#include "core/language/Localization.h"
#include "screens_desktop/chat/show/SystemMessageText.h"

class TstSystemMessageText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Localization::install(QLocale(QStringLiteral("en_US")));
        Localization::instance()->setLocale(QStringLiteral("en_US"));
    }

    void introduction_data() {
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<QString>("html");
        const QString intro = QStringLiteral("The visitor introduced themselves: ");
        QTest::newRow("name only") << QVariantMap{{"name", "Maria"}} << intro + "<b>Maria</b>";
        QTest::newRow("no name, empty values")
            << QVariantMap{{"email", ""}, {"phone", ""}, {"url", ""}} << intro + "<b></b>";
        QTest::newRow("phone shown masked, dialled as stored")
            << QVariantMap{{"name", "Oleg"}, {"phone", "89161234567"}}
            << intro +
                   "<b>Oleg</b><br>Phone: <a href=\"tel:89161234567\"><b>+7(916)123-45-67</b></a>";
        QTest::newRow("e-mail")
            << QVariantMap{{"name", "Ann"}, {"email", "ann@mail.example"}}
            << intro +
                   "<b>Ann</b><br>Email: <a "
                   "href=\"mailto:ann@mail.example\"><b>ann@mail.example</b></a>";
        QTest::newRow("web address with a query")
            << QVariantMap{{"name", "Ann"}, {"url", "https://shop.example/?a=1&b=2"}}
            << intro +
                   "<b>Ann</b><br><a href=\"https://shop.example/?a=1&amp;b=2\">"
                   "https://shop.example/?a=1&amp;b=2</a>";
        QTest::newRow("script address is no link")
            << QVariantMap{{"name", "Eve"}, {"url", "javascript:alert(1)"}}
            << intro + "<b>Eve</b><br>javascript:alert(1)";
        QTest::newRow("markup in values is text")
            << QVariantMap{{"name", "<i>Eve</i>"}, {"email", "\"><img src=x>@e.example"}}
            << intro +
                   "<b>&lt;i&gt;Eve&lt;/i&gt;</b><br>Email: <a "
                   "href=\"mailto:&quot;&gt;&lt;img src=x&gt;@e.example\"><b>&quot;&gt;&lt;img "
                   "src=x&gt;@e.example</b></a>";
    }

    void introduction() {
        QFETCH(QVariantMap, attributes);
        QFETCH(QString, html);
        QCOMPARE(SystemMessageText::introductionHtml(attributes), html);
    }

    void entitiesDecodedNoMarkupRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("named and numeric")
            << "Tom &amp; Jerry&#39;s &#x44F;!" << QString::fromUtf8("Tom & Jerry's я!");
        QTest::newRow("tags stay text") << "<b>bold</b> &lt;i&gt;"
                                        << "<b>bold</b> <i>";
        QTest::newRow("line breaks kept") << "one\ntwo"
                                          << "one\ntwo";
    }

    void entitiesDecodedNoMarkupRead() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(SystemMessageText::decodeEntities(text), plain);
    }
};

QTEST_GUILESS_MAIN(TstSystemMessageText)
#include "tst_system_message_text.moc"
