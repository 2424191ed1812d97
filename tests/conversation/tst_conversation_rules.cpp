// The conversation pane's pure decisions: keys, sending, the "/" rule, picked files, sender
// runs, file sizes and the typing line.
#include <QTest>

#include "screens_desktop/chat/show/ComposerRules.h"
#include "screens_desktop/chat/show/KeyRules.h"
#include "screens_desktop/chat/show/models/MessageTexts.h"
#include "screens_desktop/chat/show/models/SenderRuns.h"

using composer_rules::SendAction;
using key_rules::Key;
using key_rules::KeyInput;
using key_rules::Outcome;

// QTest data columns carry their values through Qt's meta types, so both enums are declared here,
// outside any namespace as the macro requires.
Q_DECLARE_METATYPE(key_rules::Outcome)
Q_DECLARE_METATYPE(composer_rules::SendAction)

namespace {

// Builds a key event from a short notation: S, C, A and M stand for Shift, Control, Alt and Meta,
// so u"SC" is Shift and Control together. Without further arguments it is a plain press.
KeyInput key(Key k, QStringView modifiers = u"", bool down = true) {
    KeyInput in;
    in.key = k;
    in.down = down;
    in.shift = modifiers.contains(u'S');
    in.control = modifiers.contains(u'C');
    in.alt = modifiers.contains(u'A');
    in.meta = modifiers.contains(u'M');
    return in;
}

}  // namespace

class TstConversationRules : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the send setting, whether the fast message panel is open, the key with its
    // modifiers, and what must come of it. The key travels as an int and is cast back in keys().
    void keys_data() {
        QTest::addColumn<QString>("sendType");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<int>("keyIndex");
        QTest::addColumn<QString>("modifiers");
        QTest::addColumn<bool>("down");
        QTest::addColumn<Outcome>("outcome");
        const int enter = int(Key::Enter), up = int(Key::Up), down = int(Key::Down),
                  v = int(Key::V), other = int(Key::Other);

        QTest::newRow("enter: Enter sends")
            << "enter" << false << enter << "" << true << Outcome::Send;
        QTest::newRow("enter: Shift+Enter breaks")
            << "enter" << false << enter << "S" << true << Outcome::InsertLineBreak;
        QTest::newRow("enter: Ctrl+Enter sends")
            << "enter" << false << enter << "C" << true << Outcome::Send;
        QTest::newRow("enter: Alt+Enter sends")
            << "enter" << false << enter << "A" << true << Outcome::Send;
        QTest::newRow("enter: Meta+Enter sends")
            << "enter" << false << enter << "M" << true << Outcome::Send;
        // With the "enter" setting Shift decides alone: it breaks the line even when Control,
        // which would send, is held too.
        QTest::newRow("enter: Shift+Ctrl+Enter breaks")
            << "enter" << false << enter << "SC" << true << Outcome::InsertLineBreak;
        // With "ctrl_enter" it is Control that sends; Enter by itself, with Shift or with Meta
        // breaks the line.
        QTest::newRow("ctrl_enter: Ctrl+Enter sends")
            << "ctrl_enter" << false << enter << "C" << true << Outcome::Send;
        QTest::newRow("ctrl_enter: Enter breaks")
            << "ctrl_enter" << false << enter << "" << true << Outcome::InsertLineBreak;
        QTest::newRow("ctrl_enter: Shift+Enter breaks")
            << "ctrl_enter" << false << enter << "S" << true << Outcome::InsertLineBreak;
        QTest::newRow("ctrl_enter: Meta+Enter breaks")
            << "ctrl_enter" << false << enter << "M" << true << Outcome::InsertLineBreak;
        // A release has to do nothing, or one stroke of Enter would send twice.
        QTest::newRow("release passes")
            << "enter" << false << enter << "" << false << Outcome::PassOn;
        QTest::newRow("Ctrl+V pastes") << "enter" << false << v << "C" << true << Outcome::Paste;
        QTest::newRow("Meta+V pastes") << "enter" << false << v << "M" << true << Outcome::Paste;
        QTest::newRow("V types") << "enter" << false << v << "" << true << Outcome::PassOn;
        QTest::newRow("arrow moves the cursor")
            << "enter" << false << up << "" << true << Outcome::PassOn;
        QTest::newRow("letter types") << "enter" << false << other << "" << true << Outcome::PassOn;
        // An open panel takes Enter under either send setting, so a message is picked instead of
        // the text being sent.
        QTest::newRow("panel: Enter picks")
            << "enter" << true << enter << "" << true << Outcome::PickFastMessage;
        QTest::newRow("panel: Ctrl+Enter picks")
            << "ctrl_enter" << true << enter << "C" << true << Outcome::PickFastMessage;
        // The arrows are swallowed while the panel is open, so the text cursor stays put; with the
        // panel closed the same key is passed on. Pasting and typing work in both states.
        QTest::newRow("panel: Up held") << "enter" << true << up << "" << true << Outcome::Consume;
        QTest::newRow("panel: Down held")
            << "enter" << true << down << "" << true << Outcome::Consume;
        QTest::newRow("panel: Ctrl+V pastes")
            << "enter" << true << v << "C" << true << Outcome::Paste;
        QTest::newRow("panel: letter types")
            << "enter" << true << other << "" << true << Outcome::PassOn;
    }

    void keys() {
        QFETCH(QString, sendType);
        QFETCH(bool, panel);
        QFETCH(int, keyIndex);
        QFETCH(QString, modifiers);
        QFETCH(bool, down);
        QFETCH(Outcome, outcome);
        QCOMPARE(key_rules::decide(key(Key(keyIndex), modifiers, down), sendType, panel), outcome);
    }

    // The e-mail question needs five things at once: not editing, a known visitor, who is offline,
    // who has an e-mail, and some text. The second row meets them all, and the rows for
    // attachments, editing, online, no e-mail and unknown visitor each break one and get Send.
    void sendAction_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("attachments");
        QTest::addColumn<SendAction>("action");

        QTest::newRow("empty") << false << true << false << true << "" << false
                               << SendAction::Nothing;
        QTest::newRow("offline with e-mail asks")
            << false << true << false << true << "hi" << false << SendAction::AskEmail;
        QTest::newRow("only attachments: no question")
            << false << true << false << true << "" << true << SendAction::Send;
        QTest::newRow("editing: no question")
            << true << true << false << true << "hi" << false << SendAction::Send;
        QTest::newRow("online") << false << true << true << true << "hi" << false
                                << SendAction::Send;
        QTest::newRow("no e-mail")
            << false << true << false << false << "hi" << false << SendAction::Send;
        QTest::newRow("visitor unknown")
            << false << false << false << true << "hi" << false << SendAction::Send;
        // Two blanks are text to this rule, which looks just for an empty string; what becomes of
        // them is decided later.
        QTest::newRow("blanks go to the controller")
            << false << true << true << false << "  " << false << SendAction::Send;
    }

    void sendAction() {
        QFETCH(bool, editing);
        QFETCH(bool, known);
        QFETCH(bool, online);
        QFETCH(bool, email);
        QFETCH(QString, text);
        QFETCH(bool, attachments);
        QFETCH(SendAction, action);
        // The fields are filled by position, and five of the six are bools, so swapping two would
        // compile and quietly test something else.
        QCOMPARE(composer_rules::sendAction({editing, known, online, email, text, attachments}),
                 action);
        // The icon follows the visitor alone and ignores text, attachments and editing, so it can
        // be checked on every row above.
        QCOMPARE(composer_rules::showsMailIcon(known, online, email), known && !online && email);
    }

    // The answer has three values: true shows the fast messages, false hides them and nullopt
    // means there is nothing to change, as for "hi" with the panel already closed. The slash
    // counts at the very start, so "hi /x" hides the panel.
    void slashRule() {
        using composer_rules::fastMessagesAfterTextChange;
        QCOMPARE(fastMessagesAfterTextChange("/", false), std::optional<bool>(true));
        QCOMPARE(fastMessagesAfterTextChange("/hello", true), std::optional<bool>(true));
        QCOMPARE(fastMessagesAfterTextChange("", true), std::optional<bool>(false));
        QCOMPARE(fastMessagesAfterTextChange("hi /x", true), std::optional<bool>(false));
        QCOMPARE(fastMessagesAfterTextChange("hi", false), std::nullopt);
    }

    // The extension is compared with its case, so "photo.jpg" is an image while "photo.JPG" goes
    // as a document. The part after the last dot decides: "a.b.gif" is an image. A name without an
    // extension, or with one that is not listed such as "jpeg", is not picked.
    void pickedFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");  // -1: not picked
        QTest::newRow("photo.jpg") << "/tmp/photo.jpg" << int(AttachmentType::image);
        QTest::newRow("photo.JPG") << "/tmp/photo.JPG" << int(AttachmentType::doc);
        QTest::newRow("report.pdf") << "/tmp/report.pdf" << int(AttachmentType::doc);
        QTest::newRow("README") << "/tmp/README" << -1;
        QTest::newRow("photo.jpeg") << "/tmp/photo.jpeg" << -1;
        QTest::newRow("a.b.gif") << "/tmp/a.b.gif" << int(AttachmentType::image);
    }

    void pickedFiles() {
        QFETCH(QString, path);
        QFETCH(int, type);
        const auto attachment = composer_rules::attachmentForPickedFile(path);
        // An unpicked file gives an empty optional, written as -1 in the table; the type and path
        // are compared just for the others.
        QCOMPARE(attachment.has_value(), type >= 0);
        if (attachment) {
            QCOMPARE(int(attachment->type()), type);
            QCOMPARE(attachment->path(), path);
        }
    }

    void senderRuns_data() {
        QTest::addColumn<QStringList>("messages");  // sender, with "+" for joined and "-" for left
        QTest::addColumn<QString>("flags");  // per message: T (title), I (info), both, or "."

        QTest::newRow("one run") << QStringList{"op", "op", "op"} << "T . I";
        QTest::newRow("visitor between") << QStringList{"op", "vis", "op"} << "TI TI TI";
        // The joined line shows its own title and info but does not become the running sender.
        // That is still "vis", so the first "op" after it opens a run with a title.
        QTest::newRow("joined keeps the running sender")
            << QStringList{"vis", "+op", "op", "op"} << "TI TI T I";
        // The first "op" closes with its info because of the line after it. The left line shows
        // neither flag, and the last "op" gets the info without a second title.
        QTest::newRow("left ends a run") << QStringList{"op", "-op", "op"} << "TI . I";
        QTest::newRow("single") << QStringList{"vis"} << "TI";
    }

    void senderRuns() {
        QFETCH(QStringList, messages);
        QFETCH(QString, flags);
        QList<sender_runs::Input> day;
        for (const QString& m : messages) {
            sender_runs::Input in;
            // The mark is the first character, so a message is joined, left or neither, and the
            // mark is cut off to leave the bare sender.
            in.joined = m.startsWith(u'+');
            in.left = m.startsWith(u'-');
            in.sender = in.joined || in.left ? m.mid(1) : m;
            day.append(in);
        }
        QStringList out;
        for (const auto& f : sender_runs::compute(day)) {
            QString s = QString(f.showTitle ? "T" : "") + (f.showInfo ? "I" : "");
            out.append(s.isEmpty() ? "." : s);
        }
        QCOMPARE(out.join(u' '), flags);
    }

    // Megabytes start strictly above 1048576 bytes: that size itself is still "1024.0 Kb", and one
    // byte more is "1.0 Mb". 1572864 / 1048576 gives 1.5, and so does 1536 / 1024 in Kb. Zero is
    // shown as a size, while a negative count gives an empty text.
    void fileSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.5 Mb") << qint64(1572864) << "1.5 Mb";
        QTest::newRow("1.5 Kb") << qint64(1536) << "1.5 Kb";
        QTest::newRow("exactly 1024 Kb") << qint64(1048576) << "1024.0 Kb";
        QTest::newRow("one byte more") << qint64(1048577) << "1.0 Mb";
        QTest::newRow("zero") << qint64(0) << "0.0 Kb";
        QTest::newRow("negative") << qint64(-1) << "";
    }

    void fileSize() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(message_texts::fileSize(bytes), text);
    }

    // A missing text map and a map without the sender's entry are different cases. For "v1"
    // typing, no map gives "typing", a map without "v1" gives "typing: " with nothing after it,
    // and an entry "hel" gives "typing: hel ...".
    void typingLines_data() {
        QTest::addColumn<QStringList>("activity");  // key=value pairs, in order
        QTest::addColumn<QStringList>("typed");     // key=value pairs; "none" for no map
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("no map") << QStringList{"none"} << QStringList{"none"} << QStringList{};
        QTest::newRow("only the operator")
            << QStringList{"me=text"} << QStringList{"none"} << QStringList{};
        QTest::newRow("typing with text")
            << QStringList{"me=text", "v1=text"} << QStringList{"v1=hel"}
            << QStringList{"Name v1 typing: hel ..."};
        QTest::newRow("typing without an entry")
            << QStringList{"v1=text"} << QStringList{} << QStringList{"Name v1 typing: "};
        QTest::newRow("typing, no text map")
            << QStringList{"v1=text"} << QStringList{"none"} << QStringList{"Name v1 typing"};
        // An unknown activity leaves the name and a blank, and an empty one gives an empty line.
        // That line stays in the list, so the result still has one entry for each of the four
        // keys.
        QTest::newRow("file, image, other, absent")
            << QStringList{"a=file", "b=image", "c=paint", "d="} << QStringList{"none"}
            << QStringList{"Name a sending file", "Name b sending image", "Name c ", ""};
    }

    void typingLines() {
        QFETCH(QStringList, activity);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, lines);
        // The single word "none" becomes no map at all, while an empty list becomes an empty map;
        // the rows rely on that difference.
        auto toMap = [](const QStringList& pairs) -> std::optional<OrderedMap<QString, QString>> {
            if (pairs == QStringList{"none"})
                return std::nullopt;
            OrderedMap<QString, QString> map;
            // Splits at the first equals sign, so a value may contain more of them, and "d=" gives
            // the key "d" with an empty value.
            for (const QString& p : pairs) map.insert(p.section(u'=', 0, 0), p.section(u'=', 1));
            return map;
        };
        message_texts::TypingInput in;
        in.userActivity = toMap(activity);
        in.userText = toMap(typed);
        // The operator's own activity is left out of the lines, which is why the row with
        // "me=text" alone expects none.
        in.ownKey = "me";
        in.nameOf = [](const QString& key) {
            return "Name " + key;
        };
        // Takes the place of the real translations: underscores turn into blanks, so the expected
        // lines can be written in plain words without loading a language.
        in.translate = [](const QString& k) {
            return k == u"typing" ? QString("typing") : QString(k).replace(u'_', u' ');
        };
        QCOMPARE(message_texts::typingLines(in), lines);
    }
};

QTEST_GUILESS_MAIN(TstConversationRules)
#include "tst_conversation_rules.moc"
