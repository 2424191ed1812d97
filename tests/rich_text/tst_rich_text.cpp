// Message text cut into spans, its rich text, and what a link does.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

#include "core/util/libs/special_text/LinkPattern.h"
#include "core/util/libs/special_text/MyRegExpSpecialTextSpanBuilder.h"
#include "screens/common/rich_text/RichText.h"

// Checks how message text is cut into spans, how those spans become HTML, and which links may be
// opened or copied. The rows of spans_data() pair a text and two flags with the expected spans,
// and spans() compares them through describe() with what the builder makes. The link tests also
// watch effects beyond the return value: URL handlers pointed at a LinkRecorder, and the
// clipboard. The metatype declared here lets a list of spans travel through a test data column.
Q_DECLARE_METATYPE(QList<TextSpan>)

namespace {

QString u(std::initializer_list<char32_t> points) {
    QString s;
    for (char32_t cp : points) s += QString::fromUcs4(&cp, 1);
    return s;
}
TextSpan plain(const QString& t) {
    return {TextSpan::Plain, t, 0};
}
TextSpan link(const QString& t, int kind) {
    return {TextSpan::Link, t, kind};
}
TextSpan emoji(const QString& t) {
    return {TextSpan::Emoji, t, 0};
}

// Spans are compared as one string, so a failure shows both lists and TextSpan needs no comparison
// operator. The link kind is part of it, so plain and emoji spans must come out of the builder
// with 0 there.
QString describe(const QList<TextSpan>& spans) {
    QStringList parts;
    for (const auto& s : spans)
        parts.append(QStringLiteral("%1:%2:%3").arg(s.kind).arg(s.text).arg(s.linkKind));
    return parts.join(u" | ");
}

}  // namespace

class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TstRichText : public QObject {
    Q_OBJECT

private slots:
    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emojiOnly");
        QTest::addColumn<bool>("phoneLinks");
        QTest::addColumn<QList<TextSpan>>("spans");

        // Empty input still gives one plain span with empty text, not an empty list.
        QTest::newRow("empty") << "" << false << false << QList<TextSpan>{plain("")};
        QTest::newRow("address without scheme")
            << "Hello example.com" << false << false
            << QList<TextSpan>{plain("Hello "), link("example.com", LinkPattern::Web)};
        QTest::newRow("e-mail") << "mail me@x.org!" << false << false
                                << QList<TextSpan>{plain("mail "),
                                                   link("me@x.org", LinkPattern::Email),
                                                   plain("!")};
        QTest::newRow("phone on") << "tel +79991234567" << false << true
                                  << QList<TextSpan>{plain("tel "),
                                                     link("+79991234567", LinkPattern::Phone)};
        QTest::newRow("phone off")
            << "tel +79991234567" << false << false << QList<TextSpan>{plain("tel +79991234567")};
        QTest::newRow("flag") << "go " + u({0x1f1f7, 0x1f1fa}) + "!" << false << false
                              << QList<TextSpan>{plain("go "), emoji(u({0x1f1f7, 0x1f1fa})),
                                                 plain("!")};
        QTest::newRow("skin tone")
            << u({0x1f44d, 0x1f3fd}) + u({0x1f60a}) << false << false
            << QList<TextSpan>{emoji(u({0x1f44d, 0x1f3fd})), emoji(u({0x1f60a}))};
        // Four emoji joined by U+200D: seven code points that have to stay one span.
        const QString family = u({0x1f468, 0x200d, 0x1f469, 0x200d, 0x1f467, 0x200d, 0x1f466});
        QTest::newRow("ZWJ family")
            << "a" + family << false << false << QList<TextSpan>{plain("a"), emoji(family)};
        QTest::newRow("emoji inside a link stays in it")
            << "a" + u({0x1f60a}) + "b@x.com" << false << false
            << QList<TextSpan>{link("a" + u({0x1f60a}) + "b@x.com", LinkPattern::Email)};
        // With emojiOnly set the address stays in the plain span, and only the emoji is split off.
        QTest::newRow("composer: address plain, emoji a picture")
            << "example.com/" + u({0x1f60a}) << true << true
            << QList<TextSpan>{plain("example.com/"), emoji(u({0x1f60a}))};
    }

    void spans() {
        QFETCH(QString, text);
        QFETCH(bool, emojiOnly);
        QFETCH(bool, phoneLinks);
        QFETCH(QList<TextSpan>, spans);
        QCOMPARE(describe(MyRegExpSpecialTextSpanBuilder(emojiOnly, phoneLinks).build(text)),
                 describe(spans));
    }

    void html() {
        const QString html = RichText::toHtml("<b>x</b> see example.com/путь " + u({0x1f60a}),
                                              false, false, QColor(Qt::white), 14, 20);
        QVERIFY(html.contains("&lt;b&gt;x&lt;/b&gt;"));
        // The link gains a scheme and percent-encoded UTF-8 in its href, п becoming %D0%BF, while
        // the visible text keeps the letters as typed. The colour and the 14 come from the
        // arguments above.
        QVERIFY(html.contains(
            "<a href=\"https://example.com/%D0%BF%D1%83%D1%82%D1%8C\" style=\"color: #ffffff; "
            "text-decoration: underline; font-size: 14px\">example.com/путь</a>"));
        QVERIFY(html.contains("<img src=\"qrc:/assets/images/smiles/1f60a.png\" width=\"20\""));
        QVERIFY(html.contains("white-space: pre-wrap"));
    }

    void linksOpenOnlyAllowedSchemes() {
        LinkRecorder recorder;
        // The file scheme gets a handler too, so a file URL let through would be recorded as a
        // further entry instead of reaching the desktop. The slot is found by its name, "open".
        for (const auto scheme : {"https", "http", "mailto", "tel", "file"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        QVERIFY(RichText::openLink("https://example.com"));
        QVERIFY(RichText::openLink("mailto:a@b.c"));
        QVERIFY(RichText::openLink("tel:+79991234567"));
        QVERIFY(!RichText::openLink("file:///etc/passwd"));
        QVERIFY(!RichText::openLink("javascript:alert(1)"));
        QCOMPARE(recorder.opened.size(), 3);
        QCOMPARE(recorder.opened[1].toString(), "mailto:a@b.c");
        // Handlers are registered for the whole process and the recorder is a local, so they are
        // taken off before it goes out of scope.
        for (const auto scheme : {"https", "http", "mailto", "tel", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void longPressCopiesTheLink() {
        // The mailto: prefix is dropped and percent codes turn back into letters; the result is
        // both returned and put on the clipboard.
        QCOMPARE(RichText::copyLink("mailto:a@b.c"), "a@b.c");
        QCOMPARE(RichText::copyLink("https://example.com/%D0%BF"), "https://example.com/п");
        QCOMPARE(QGuiApplication::clipboard()->text(), "https://example.com/п");
    }
};

QTEST_MAIN(TstRichText)
#include "tst_rich_text.moc"
