// Selection across messages: kept by message key and offset, copied piece by piece on lines
// of their own, emoji as their characters.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>

#include "core/util/libs/selection/SelectionTransformer.h"
#include "screens/common/rich_text/RichText.h"

namespace {

// Tests SelectionTransformer without a window: messages sit in a small item model, and a selection
// is made by press() and extend() or by the word, line and select-all calls, then read back as
// text, as ranges per message or from the clipboard. init() fills the model again before each
// test, while the model and the selection object themselves are shared by all of them. The last
// test turns to static functions that map offsets in a message's text to positions in its
// rich-text document and back. Offsets count UTF-16 units, so an emoji takes two or more.
QString u(std::initializer_list<char32_t> points) {
    QString s;
    for (char32_t cp : points) s += QString::fromUcs4(&cp, 1);
    return s;
}

// One code point but two UTF-16 units, which the offsets below count on: "Hi ", this and " you"
// make 9.
const QString smile = u({0x1F60A});

enum Roles { KeyRole = Qt::UserRole + 1, TypeRole, TextRole };

// Messages as the conversation's model gives them: "key", "type" and "text".
class Messages : public QStandardItemModel {
public:
    Messages() { setItemRoleNames({{KeyRole, "key"}, {TypeRole, "type"}, {TextRole, "text"}}); }
    void add(const QString& key, const QString& text, const QString& type = "text") {
        auto* item = new QStandardItem;
        item->setData(key, KeyRole);
        item->setData(type, TypeRole);
        item->setData(text, TextRole);
        appendRow(item);
    }
};

}  // namespace

class TstSelection : public QObject {
    Q_OBJECT

    Messages m_messages;
    SelectionTransformer m_selection;

private slots:
    void init() {
        // A selection left by the previous test must not survive this refill: one test starts by
        // expecting copy() to fail.
        m_messages.clear();
        m_messages.add("m1", "Hello there");
        // The lines run from 0 to 12, 13 to 24 and 25 to 30, with the breaks at 12 and 24; the
        // offsets used for m2 rest on this.
        m_messages.add("m2", "Good morning\nsecond line\nthird");
        m_messages.add("pic", "https://example.com/a.png", "image");
        m_messages.add("m3", "Hi " + smile + " you");
        m_selection.setModel(&m_messages);
        QGuiApplication::clipboard()->setText("untouched");
    }

    void drag_data() {
        QTest::addColumn<QString>("fromKey");
        QTest::addColumn<int>("fromOffset");
        QTest::addColumn<QString>("toKey");
        QTest::addColumn<int>("toOffset");
        QTest::addColumn<QString>("copied");
        QTest::newRow("middle of one to middle of the next")
            << "m1" << 6 << "m2" << 4 << "there\nGood";
        // The same two ends in reverse must give the same text: its order comes from the model,
        // not from which end was pressed first.
        QTest::newRow("dragged upwards") << "m2" << 4 << "m1" << 6 << "there\nGood";
        QTest::newRow("within one message") << "m1" << 1 << "m1" << 4 << "ell";
        // Offset 25 starts the third line, and 5 ends just after the emoji, 3 + 2 units. The
        // picture between them adds no text and no empty line.
        QTest::newRow("over a picture and an emoji")
            << "m2" << 25 << "m3" << 5 << "third\nHi " + smile;
        QTest::newRow("whole messages")
            << "m1" << 0 << "m3" << 9
            << "Hello there\nGood morning\nsecond line\nthird\nHi " + smile + " you";
    }

    void drag() {
        QFETCH(QString, fromKey);
        QFETCH(int, fromOffset);
        QFETCH(QString, toKey);
        QFETCH(int, toOffset);
        QFETCH(QString, copied);
        m_selection.press(fromKey, fromOffset);
        m_selection.extend(toKey, toOffset);
        QVERIFY(m_selection.hasSelection());
        QCOMPARE(m_selection.selectedText(), copied);
        QVERIFY(m_selection.copy());
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void rangesPerMessage() {
        m_selection.press("m1", 6);
        m_selection.extend("m3", 3);
        QCOMPARE(m_selection.selectionStart("m1"), 6);
        // Ends are exclusive: 11 is the length of the text of m1. A text message between the two
        // ends is covered whole, 0 to 30 for m2, and -1 marks one that takes no part, be it a
        // picture or an unknown key.
        QCOMPARE(m_selection.selectionEnd("m1"), 11);
        QCOMPARE(m_selection.selectionStart("m2"), 0);
        QCOMPARE(m_selection.selectionEnd("m2"), 30);
        QCOMPARE(m_selection.selectionStart("pic"), -1);
        QCOMPARE(m_selection.selectionEnd("m3"), 3);
        QCOMPARE(m_selection.selectionStart("unknown"), -1);
    }

    // The rows shown come and go while the list scrolls; the selection is the messages', so a
    // row built again for a message shows the same range, and copying still takes both ends.
    void keptAcrossRowsRebuilt() {
        m_selection.press("m1", 6);
        m_selection.extend("m3", 3);
        const int revision = m_selection.revision();
        for (int i = 0; i < 50; ++i) m_messages.add(QStringLiteral("new%1").arg(i), "later");
        QCOMPARE(m_selection.selectionStart("m1"), 6);
        QCOMPARE(m_selection.selectionEnd("m3"), 3);
        QCOMPARE(m_selection.selectedText(), "there\nGood morning\nsecond line\nthird\nHi ");
        QCOMPARE(m_selection.selectionStart("new0"), -1);
        // The revision has to rise although the ranges stay the same, since rows were added after
        // it was read.
        QVERIFY(m_selection.revision() > revision);
    }

    void nothingSelectedCopiesNothing() {
        QSignalSpy changed(&m_selection, &SelectionTransformer::selectionChanged);
        QVERIFY(!m_selection.copy());
        m_selection.press("m1", 3);  // a click: an empty selection
        QVERIFY(!m_selection.hasSelection());
        QVERIFY(!m_selection.copy());
        m_selection.press("pic", 0);
        m_selection.extend("pic", 0);
        QVERIFY(!m_selection.copy());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
        QVERIFY(changed.size() > 0);
    }

    void doubleClickSelectsAWord_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("word");
        QTest::newRow("inside a word") << "m1" << 8 << "there";
        // At 6, between the space and the word, the word to the right is taken; at 11 nothing lies
        // to the right, so the word to the left is.
        QTest::newRow("at a word's start") << "m1" << 6 << "there";
        QTest::newRow("at the end of the text") << "m1" << 11 << "there";
        QTest::newRow("first word") << "m2" << 2 << "Good";
    }

    void doubleClickSelectsAWord() {
        QFETCH(QString, key);
        QFETCH(int, offset);
        QFETCH(QString, word);
        m_selection.selectWord(key, offset);
        QCOMPARE(m_selection.selectedText(), word);
    }

    void tripleClickSelectsTheLine_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("line");
        QTest::newRow("first line") << 3 << "Good morning";
        QTest::newRow("middle line") << 15 << "second line";
        // 13 is the first position after the break at 12, so it belongs to the line it starts; 30
        // is the length of the text and still finds the last line.
        QTest::newRow("right after a line break") << 13 << "second line";
        QTest::newRow("last line, at its end") << 30 << "third";
    }

    void tripleClickSelectsTheLine() {
        QFETCH(int, offset);
        QFETCH(QString, line);
        m_selection.selectParagraph("m2", offset);
        QCOMPARE(m_selection.selectedText(), line);
        // A drag after it starts over.
        m_selection.press("m1", 0);
        m_selection.extend("m1", 5);
        QCOMPARE(m_selection.selectedText(), QStringLiteral("Hello"));
    }

    // Clearing forgets the edges themselves: a message arriving later never brings an old
    // selection back.
    void clearingForgetsTheEdges_data() {
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("after a drag") << false;
        QTest::newRow("after select all") << true;
    }

    void clearingForgetsTheEdges() {
        QFETCH(bool, selectAll);
        if (selectAll) {
            m_selection.selectAll();
            QCOMPARE(m_selection.selectionEnd("m3"), 9);
        } else {
            m_selection.press("m1", 2);
            m_selection.extend("m3", 2);
        }
        m_selection.clear();
        m_messages.add("m4", "a new message");
        // With the anchor forgotten, extending alone must not start a selection; an old anchor in
        // m1 would give one reaching to m4.
        m_selection.extend("m4", 5);
        QVERIFY(!m_selection.hasSelection());
        QCOMPARE(m_selection.selectionStart("m4"), -1);
        QCOMPARE(m_selection.selectionStart("m1"), -1);
        QCOMPARE(m_selection.selectedText(), QString());
    }

    void aRemovedMessageEndsTheSelection() {
        m_selection.press("m1", 2);
        m_selection.extend("m3", 2);
        // Row 3 is m3, where the selection ends. Adding a message with the same key afterwards
        // must not revive it.
        m_messages.removeRow(3);
        QVERIFY(!m_selection.hasSelection());
        m_messages.add("m3", "Hi again");
        QVERIFY(!m_selection.hasSelection());
    }

    // Offsets of a message text against the rich-text document shown for it, where an emoji
    // picture takes one position: checked against the document Qt builds from the same html.
    void documentPositions_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "just text";
        QTest::newRow("emoji") << "a" + smile + "b" + u({0x1F44D, 0x1F3FD}) + " c";
        QTest::newRow("link and emoji") << "see example.com " + smile;
        QTest::newRow("lines") << "one\ntwo " + smile + "\nthree";
        QTest::newRow("flag") << u({0x1F1F7, 0x1F1FA}) + "x";
    }

    void documentPositions() {
        QFETCH(QString, text);
        QTextDocument document;
        // The two flags have to match those in the calls below, so that both sides cut the text
        // into the same spans.
        document.setHtml(RichText::toHtml(text, false, false, Qt::black));
        const QString shown = document.toPlainText();
        // For the emoji row the text has 1 + 2 + 1 + 4 + 2 = 10 units and the document 6
        // characters, each picture counting as one.
        QCOMPARE(SelectionTransformer::documentPosition(text, false, false, int(text.size())),
                 int(shown.size()));
        // Rebuilding the text from the document: pictures give back their emoji.
        QString rebuilt;
        for (int position = 0; position < shown.size(); ++position) {
            const int from = SelectionTransformer::sourceOffset(text, false, false, position);
            const int to = SelectionTransformer::sourceOffset(text, false, false, position + 1);
            QCOMPARE(SelectionTransformer::documentPosition(text, false, false, from), position);
            // A picture stands as U+FFFC in the plain text and must cover more than one unit of
            // the source, 1 to 3 for the smile in the emoji row. Any other character equals the
            // source unit at its offset.
            if (shown[position] == QChar::ObjectReplacementCharacter)
                QVERIFY(to - from > 1);
            else
                QCOMPARE(shown[position], text[from]);
            rebuilt += text.mid(from, to - from);
        }
        QCOMPARE(rebuilt, text);
    }
};

QTEST_MAIN(TstSelection)
#include "tst_selection.moc"
