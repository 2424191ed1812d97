// Emoji: what the matcher takes as one emoji, codes, pictures and their agreement.
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <set>

#include "core/crash/CrashReporter.h"
#include "core/registry/Registry.h"
#include "core/util/libs/special_text/EmojiData.h"
#include "core/util/libs/special_text/EmojiPattern.h"
#include "screens/common/rich_text/RichText.h"
#include "screens_desktop/chat/show/text_builders/EmojiUtil.h"

namespace {

// Stands in for the crash reporter and keeps the messages, so a test can count and compare them.
// The second argument of capture() is dropped.
class RecordingReporter : public CrashReporter {
public:
    void capture(const QString& message, const QString&) override { messages.append(message); }
    QStringList messages;
};

// Builds a string from code points. A point above FFFF takes two UTF-16 units, so u({0x1f60a}) has
// size 2; the lengths and cursors in these tests count such units.
QString u(std::initializer_list<char32_t> points) {
    QString s;
    for (char32_t cp : points) s += QString::fromUcs4(&cp, 1);
    return s;
}

}  // namespace

// Checks the emoji code from several sides: what the matcher finds in a text, the code made from
// an emoji, the match between codes, pictures and sequences, the fallback for a missing picture,
// and what Backspace removes.
class TstEmoji : public QObject {
    Q_OBJECT

private slots:
    // The registry is one shared instance. Clearing it before and after each row keeps a reporter
    // put in by one test away from the others.
    void init() { Registry::instance().clear(); }
    void cleanup() { Registry::instance().clear(); }

    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("emoji");

        QTest::newRow("smile in words")
            << "hi " + u({0x1f60a}) + " there" << QStringList{u({0x1f60a})};
        QTest::newRow("flag") << u({0x1f1f7, 0x1f1fa}) << QStringList{u({0x1f1f7, 0x1f1fa})};
        QTest::newRow("lone regional indicator") << u({0x1f1f7}) << QStringList{};
        // Two regional indicators are not enough for a flag; the pair must name a known region,
        // and AA does not.
        QTest::newRow("invalid pair") << u({0x1f1e6, 0x1f1e6}) << QStringList{};
        QTest::newRow("skin tone") << u({0x1f44d, 0x1f3fd}) << QStringList{u({0x1f44d, 0x1f3fd})};
        QTest::newRow("skin tone alone") << u({0x1f3fd}) << QStringList{u({0x1f3fd})};
        // Four people and three joiners, 11 UTF-16 units, must come back as one match and not as
        // four.
        QTest::newRow("ZWJ family")
            << u({0x1f468, 0x200d, 0x1f469, 0x200d, 0x1f467, 0x200d, 0x1f466})
            << QStringList{u({0x1f468, 0x200d, 0x1f469, 0x200d, 0x1f467, 0x200d, 0x1f466})};
        // A keycap is a digit, # or * followed by an optional FE0F and 20E3. The base character
        // alone is plain text, as the row "bare digit, hash, star" shows.
        QTest::newRow("keycap") << u({'1', 0xfe0f, 0x20e3})
                                << QStringList{u({'1', 0xfe0f, 0x20e3})};
        QTest::newRow("keycap without FE0F") << u({'#', 0x20e3}) << QStringList{u({'#', 0x20e3})};
        QTest::newRow("bare digit, hash, star") << "1 # *" << QStringList{};
        // A black flag, then tag characters spelling "gbeng", then the closing tag E007F; the
        // match must include the closing tag.
        QTest::newRow("England")
            << u({0x1f3f4, 0xe0067, 0xe0062, 0xe0065, 0xe006e, 0xe0067, 0xe007f})
            << QStringList{u({0x1f3f4, 0xe0067, 0xe0062, 0xe0065, 0xe006e, 0xe0067, 0xe007f})};
        QTest::newRow("lone joiner and selector") << u({0x200d, 0xfe0f}) << QStringList{};
        // The sign counts as an emoji either way, and a following FE0F belongs to the match.
        QTest::newRow("text style with and without FE0F")
            << u({0xa9, ' ', 0xa9, 0xfe0f}) << QStringList{u({0xa9}), u({0xa9, 0xfe0f})};
        // The phoenix came with Emoji 15.1: only its first emoji matches.
        QTest::newRow("newer sequence")
            << u({0x1f426, 0x200d, 0x1f525}) << QStringList{u({0x1f426}), u({0x1f525})};
        QTest::newRow("heart with selector")
            << u({0x2764, 0xfe0f}) << QStringList{u({0x2764, 0xfe0f})};
        // The first half of a surrogate pair followed by a letter where the second half belongs:
        // nothing may match.
        QTest::newRow("unpaired surrogate") << QString(QChar(0xd83d)) + "a" << QStringList{};
    }

    // Matches come as start and length in UTF-16 units; cutting them out of the text checks both,
    // along with their order.
    void matches() {
        QFETCH(QString, text);
        QFETCH(QStringList, emoji);
        QStringList found;
        for (const auto& m : EmojiPattern::findAll(text)) found.append(text.mid(m.start, m.length));
        QCOMPARE(found, emoji);
    }

    // A code is the code points in lower-case hex, unpadded and joined by dashes, with FE0F kept:
    // # FE0F 20E3 gives 23-fe0f-20e3.
    void codes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("smile") << u({0x1f60a}) << "1f60a";
        QTest::newRow("heart") << u({0x2764, 0xfe0f}) << "2764-fe0f";
        QTest::newRow("flag") << u({0x1f1f7, 0x1f1fa}) << "1f1f7-1f1fa";
        QTest::newRow("thumbs up with tone") << u({0x1f44d, 0x1f3fd}) << "1f44d-1f3fd";
        // Half a pair has no code point to form, so its own unit value becomes the code.
        QTest::newRow("unpaired surrogate") << QString(QChar(0xd83d)) << "d83d";
        QTest::newRow("keycap") << u({'#', 0xfe0f, 0x20e3}) << "23-fe0f-20e3";
    }

    void codes() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(EmojiUtil::smileToCode(text), code);
        // The code must also be a supported one. The half pair is exempt, as no picture belongs to
        // it.
        QVERIFY(EmojiUtil::checkEmoji(code) || code == u"d83d");
    }

    // The supported set is exactly the pictures in the resources, and every emoji the matcher
    // knows has one, but for the four hair components, which have no picture of their own.
    void picturesAndCodesAgree() {
        std::set<QString> files;
        // Reads the pictures compiled into the program, without descending into subdirectories.
        QDirIterator it(QStringLiteral(":/assets/images/smiles"));
        while (it.hasNext()) {
            it.next();
            // Cuts off ".png", so 1f60a.png gives the code 1f60a.
            files.insert(it.fileName().chopped(4));
        }
        std::set<QString> codes;
        for (std::size_t i = 0; i < emoji_data::kSupportedCodesCount; ++i)
            codes.insert(QString::fromLatin1(emoji_data::kSupportedCodes[i]));
        // Compared first because QCOMPARE prints both sizes on failure, while the check of the
        // whole sets just says false.
        QCOMPARE(files.size(), codes.size());
        QVERIFY(files == codes);
        // Keeps two empty or badly cut sets from passing as an agreement.
        QVERIFY(codes.size() > 3800);

        QStringList withoutPicture;
        QList<char32_t> sequence;
        // The sequences lie one after another in a flat array, each ended by a 0. Points are
        // collected until the 0, then the finished emoji is checked; the last one needs its 0 too,
        // or it would never be looked at.
        for (std::size_t i = 0; i < emoji_data::kSequencesLength; ++i) {
            if (emoji_data::kSequences[i] != 0) {
                sequence.append(emoji_data::kSequences[i]);
                continue;
            }
            const QString text = QString::fromUcs4(sequence.constData(), sequence.size());
            // The matcher must take the sequence whole: the returned length equals the size of the
            // text, both in UTF-16 units.
            QCOMPARE(EmojiPattern::matchAt(text, 0), text.size());
            if (!EmojiUtil::checkEmoji(EmojiUtil::smileToCode(text)))
                withoutPicture.append(EmojiUtil::smileToCode(text));
            sequence.clear();
        }
        // Makes the comparison independent of the order of the sequence table.
        withoutPicture.sort();
        QCOMPARE(withoutPicture, (QStringList{"1f9b0", "1f9b1", "1f9b2", "1f9b3"}));
    }

    void missingPictureFallsBackWithOneReport() {
        // The registry takes ownership below; the bare pointer stays usable until cleanup() clears
        // the registry.
        auto* reporter = new RecordingReporter;
        Registry::instance().put<CrashReporter>(std::unique_ptr<CrashReporter>(reporter));
        QCOMPARE(EmojiUtil::getEmojiPath("1f60a"), "assets/images/smiles/1f60a.png");
        QVERIFY(reporter->messages.isEmpty());
        // 1f9b0 is one of the hair components without a picture, so the path of the 1f60a smile
        // comes back, and one message names the code that was asked for.
        QCOMPARE(EmojiUtil::getEmojiPath("1f9b0"), "assets/images/smiles/1f60a.png");
        QCOMPARE(reporter->messages, QStringList{"Нет смайла 1f9b0"});
        // The returned paths lack the ":/" that marks a resource, so it is added here.
        QVERIFY(QFile::exists(":/" + EmojiUtil::getEmojiPath("2764")));
    }

    // Backspace right after an emoji removes all of it; elsewhere the input deletes as usual.
    void backspaceDeletesAWholeEmoji_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("start");
        // Three people of two units each and two joiners: 8 units. After "ab" the cursor is at 10
        // and the emoji starts at 2.
        const QString family = u({0x1f468, 0x200d, 0x1f469, 0x200d, 0x1f467});
        QTest::newRow("family at the end") << "ab" + family << int(2 + family.size()) << 2;
        QTest::newRow("flag") << u({0x1f1f7, 0x1f1fa}) << 4 << 0;
        // One unit for x and four for the thumb with its tone put the cursor at 5, before the y.
        QTest::newRow("tone") << "x" + u({0x1f44d, 0x1f3fd}) + "y" << 5 << 1;
        // The cursor stands behind the b, so the emoji further left must not be touched; -1 means
        // no emoji ends at the cursor.
        QTest::newRow("after a letter") << "a" + u({0x1f60a}) + "b" << 4 << -1;
        QTest::newRow("at the start") << u({0x1f60a}) << 0 << -1;
    }

    void backspaceDeletesAWholeEmoji() {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, start);
        QCOMPARE(RichText::emojiStartBefore(text, cursor), start);
    }
};

QTEST_GUILESS_MAIN(TstEmoji)
#include "tst_emoji.moc"
