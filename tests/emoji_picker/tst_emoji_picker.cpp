// The emoji picker: its data against the pictures, skin tones, the recents kept in the
// platform's preferences, picks into a text input, and where the tone bar goes.
#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/storage/KeyValueStore.h"
#include "core/util/libs/emoji_picker/Emoji.h"
#include "core/util/libs/emoji_picker/EmojiGridModel.h"
#include "core/util/libs/emoji_picker/EmojiPicker.h"
#include "core/util/libs/emoji_picker/EmojiPickerInternalUtils.h"
#include "core/util/libs/emoji_picker/EmojiPickerUtils.h"
#include "core/util/libs/special_text/EmojiPattern.h"
#include "core/util/records/JsonParse.h"
#include "screens_desktop/chat/show/text_builders/EmojiUtil.h"

namespace {

// A code point above U+FFFF becomes two UTF-16 units, so u({0x1F44D}) has size 2. Cursor positions
// and text sizes in the tests count such units.
QString u(std::initializer_list<char32_t> points) {
    QString s;
    for (char32_t cp : points) s += QString::fromUcs4(&cp, 1);
    return s;
}

// Shows as one picture: one emoji sequence from start to end, with a picture of its own.
bool isOnePicture(const QString& text) {
    // The match length must equal the whole text, so two emoji in a row fail: the match ends after
    // the first. The second condition asks whether the code made from the text has a picture.
    return EmojiPattern::matchAt(text, 0) == text.size() &&
           EmojiUtil::checkEmoji(EmojiUtil::smileToCode(text));
}

Emoji emoji(const QString& text, const QString& name = QStringLiteral("x"), bool tones = false) {
    return Emoji(EmojiData{text, name, tones});
}

// The picker's row of an emoji in a tab, -1 when absent.
int rowOf(const EmojiGridModel* model, const QString& text) {
    for (int row = 0; row < model->emoji().size(); ++row)
        if (model->emoji()[row].emoji() == text)
            return row;
    return -1;
}

QStringList texts(const QList<RecentEmoji>& recents) {
    QStringList result;
    for (const RecentEmoji& entry : recents) result.append(entry.emoji().emoji());
    return result;
}

QStringList texts(const EmojiGridModel* model) {
    QStringList result;
    for (const Emoji& e : model->emoji()) result.append(e.emoji());
    return result;
}

const QString thumbsUp = u({0x1F44D});
// First cell of tab 1, so pick(1, 0) returns it. It has no skin tones and takes two UTF-16 units.
const QString grinning = u({0x1F600});

}  // namespace

// QTest calls init() and cleanup() around each test function and data row, so each gets its own
// preferences file. Pickers and utils work on the store through a plain pointer, so it must
// outlive their use.
class TstEmojiPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_preferences;

    QString storePath() const { return m_dir->filePath(QStringLiteral("preferences.ini")); }
    // Each call opens a new picker on the current store, so a second call in a test shows what an
    // earlier picker saved.
    std::unique_ptr<EmojiPicker> openPicker() {
        return std::make_unique<EmojiPicker>(m_preferences.get(), EmojiPicker::Config{});
    }
    // A text input as the composer has one.
    std::unique_ptr<QObject> makeInput(QQmlEngine& engine, const QString& text) {
        // The component is local and may go once the object exists. The engine may not, so callers
        // declare it before the input, which is then destroyed first.
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit {}", {});
        std::unique_ptr<QObject> input(component.create());
        input->setProperty("text", text);
        return input;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_preferences = std::make_unique<KeyValueStore>(storePath());
    }

    void cleanup() {
        // The store goes before the directory that holds its file.
        m_preferences.reset();
        m_dir.reset();
    }

    void data_hasEightCategoriesStartingWithTheGrinningFace() {
        // The set has no recents category. The picker puts that at tab 0, so index i here is tab i
        // + 1 there.
        const auto& set = defaultEmojiSet();
        QCOMPARE(set.size(), 8);
        const QList<Category> order{Category::SMILEYS,    Category::ANIMALS, Category::FOODS,
                                    Category::ACTIVITIES, Category::TRAVEL,  Category::OBJECTS,
                                    Category::SYMBOLS,    Category::FLAGS};
        qsizetype total = 0;
        for (int i = 0; i < set.size(); ++i) {
            QCOMPARE(set[i].category, order[i]);
            QVERIFY(!set[i].emoji.isEmpty());
            total += set[i].emoji.size();
        }
        QCOMPARE(set[0].emoji[0].emoji(), grinning);
        QCOMPARE(set[0].emoji[0].name(), QStringLiteral("Grinning Face"));
        QVERIFY2(total > 1500 && total < 2000, qPrintable(QString::number(total)));
    }

    // Every cell, and every toned form a cell offers, is one emoji with a picture.
    void data_everyCellAndEveryToneHasAPicture() {
        int toned = 0;
        for (const CategoryEmoji& category : defaultEmojiSet()) {
            for (const Emoji& e : category.emoji) {
                QVERIFY2(isOnePicture(e.emoji()), qPrintable(e.toString()));
                if (!e.hasSkinTone())
                    continue;
                ++toned;
                for (const QString& tone : EmojiPickerUtils::skinTones()) {
                    const QString withTone =
                        EmojiPickerUtils::instance().applySkinTone(e, tone).emoji();
                    QVERIFY2(isOnePicture(withTone), qPrintable(e.toString()));
                }
            }
        }
        // Without this lower bound the tone checks would be skipped unnoticed if the data lost its
        // skin tone flags.
        QVERIFY(toned > 250);
    }

    void applySkinTone_data() {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("toned");
        const char32_t tone = 0x1F3FD;
        QTest::newRow("outside the basic plane") << thumbsUp << u({0x1F44D, tone});
        // The tone takes the place of FE0F instead of following it: 261D FE0F becomes 261D 1F3FD.
        QTest::newRow("index pointing up with FE0F") << u({0x261D, 0xFE0F}) << u({0x261D, tone});
        QTest::newRow("victory hand with FE0F") << u({0x270C, 0xFE0F}) << u({0x270C, tone});
        QTest::newRow("writing hand with FE0F") << u({0x270D, 0xFE0F}) << u({0x270D, tone});
        QTest::newRow("person bouncing ball with FE0F") << u({0x26F9, 0xFE0F}) << u({0x26F9, tone});
        // Only the FE0F right after the first code point gives way; the one after 2642, at the
        // end, stays.
        QTest::newRow("man bouncing ball, a joined sequence")
            << u({0x26F9, 0xFE0F, 0x200D, 0x2642, 0xFE0F})
            << u({0x26F9, tone, 0x200D, 0x2642, 0xFE0F});
        // No FE0F follows the first code point, so the tone is inserted there, ahead of the joiner
        // 200D, not at the end.
        QTest::newRow("health worker")
            << u({0x1F9D1, 0x200D, 0x2695, 0xFE0F}) << u({0x1F9D1, tone, 0x200D, 0x2695, 0xFE0F});
        QTest::newRow("one unit") << u({0x261D}) << u({0x261D, tone});
    }

    void applySkinTone() {
        QFETCH(QString, emoji);
        QFETCH(QString, toned);
        // The local variable emoji from QFETCH hides the helper of that name, hence the leading ::
        // below.
        const Emoji result = EmojiPickerUtils::instance().applySkinTone(
            ::emoji(emoji, QStringLiteral("name"), true), u({0x1F3FD}));
        QCOMPARE(result.emoji(), toned);
        QCOMPARE(result.name(), QStringLiteral("name"));
        QVERIFY(result.hasSkinTone());
        QVERIFY(isOnePicture(result.emoji()));
    }

    void removeSkinTone_data() {
        QTest::addColumn<QString>("toned");
        QTest::addColumn<QString>("plain");
        QTest::newRow("thumbs up") << u({0x1F44D, 0x1F3FB}) << thumbsUp;
        // Dropping the tone alone would give 261D; FE0F has to come back so that the text equals
        // the picker's own form.
        QTest::newRow("index pointing up: the picker's form, with FE0F")
            << u({0x261D, 0x1F3FF}) << u({0x261D, 0xFE0F});
        QTest::newRow("man bouncing ball") << u({0x26F9, 0x1F3FC, 0x200D, 0x2642, 0xFE0F})
                                           << u({0x26F9, 0xFE0F, 0x200D, 0x2642, 0xFE0F});
        QTest::newRow("no tone") << grinning << grinning;
    }

    void removeSkinTone() {
        QFETCH(QString, toned);
        QFETCH(QString, plain);
        QCOMPARE(EmojiPickerInternalUtils::removeSkinTone(emoji(toned, {}, true)).emoji(), plain);
    }

    void emojiRecord_readsWritesAndPrints() {
        // hasSkinTone is missing from this text and reads as false.
        const Emoji read = Emoji::fromJson(parseJson(R"({"emoji":"x","name":"Ex"})"));
        QCOMPARE(read.hasSkinTone(), false);
        QCOMPARE(read.toString(), QStringLiteral("Emoji: x, Name: Ex, HasSkinTone: false"));
        const RecentEmoji recent(
            RecentEmojiData{emoji(QStringLiteral("y"), QStringLiteral("Why"), true), 1});
        // Compared as text, so the order of the members is fixed too.
        QCOMPARE(QString::fromStdString(recent.toJson().dump()),
                 QStringLiteral(
                     R"({"emoji":{"emoji":"y","name":"Why","hasSkinTone":true},"counter":1})"));
    }

    void recents_newestFirstWithoutDuplicates() {
        EmojiPickerInternalUtils utils(m_preferences.get());
        QVERIFY(utils.getRecentEmojis().isEmpty());
        utils.addEmojiToRecentlyUsed(emoji(QStringLiteral("a")));
        utils.addEmojiToRecentlyUsed(emoji(QStringLiteral("b")));
        // a is already listed, so it moves from second place to first instead of appearing twice,
        // and its counter stays 1.
        const auto recents = utils.addEmojiToRecentlyUsed(emoji(QStringLiteral("a")));
        QCOMPARE(texts(recents), (QStringList{"a", "b"}));
        for (const RecentEmoji& entry : recents) QCOMPARE(entry.counter(), 1);
        // Kept across starts: a fresh store on the same file reads the same list.
        m_preferences = std::make_unique<KeyValueStore>(storePath());
        QCOMPARE(texts(EmojiPickerInternalUtils(m_preferences.get()).getRecentEmojis()),
                 (QStringList{"a", "b"}));
    }

    void recents_keepTheLast28() {
        EmojiPickerInternalUtils utils(m_preferences.get());
        QStringList expected;
        // 29 picks against a limit of 28: e0 falls out, and the list runs from e28 down to e1.
        for (int i = 0; i < 29; ++i) {
            const QString text = QStringLiteral("e%1").arg(i);
            utils.addEmojiToRecentlyUsed(emoji(text));
            expected.prepend(text);
        }
        expected.removeLast();
        QCOMPARE(texts(utils.getRecentEmojis()), expected);
        // Reads the stored text itself: getRecentEmojis() alone could not show whether the list is
        // cut on writing or just on reading.
        const Json stored =
            parseJson(m_preferences->value(QStringLiteral("recent")).toString().toStdString());
        QCOMPARE(int(stored.size()), 28);
    }

    void recents_corruptValueReadsAsEmpty_data() {
        QTest::addColumn<QString>("stored");
        // The rows go from text that does not parse, through a wrong top-level type and wrong
        // entry type, to entries with a member missing.
        QTest::newRow("not JSON") << "[{\"emoji\":";
        QTest::newRow("an object") << "{\"emoji\":{}}";
        QTest::newRow("a list of numbers") << "[1,2]";
        QTest::newRow("an entry without its emoji") << "[{\"counter\":1}]";
        QTest::newRow("an emoji without a name") << "[{\"emoji\":{\"emoji\":\"x\"},\"counter\":1}]";
    }

    void recents_corruptValueReadsAsEmpty() {
        QFETCH(QString, stored);
        m_preferences->setValue(QStringLiteral("recent"), stored);
        QVERIFY(EmojiPickerInternalUtils(m_preferences.get()).getRecentEmojis().isEmpty());
        // The picker opens with an empty recents tab, and the next pick stores a sound list.
        auto picker = openPicker();
        QCOMPARE(picker->tab(0)->rowCount(), 0);
        // The pick must replace the damaged text: the list read afterwards holds just this emoji.
        QCOMPARE(picker->pick(1, 0), grinning);
        QCOMPARE(texts(EmojiPickerInternalUtils(m_preferences.get()).getRecentEmojis()),
                 QStringList{grinning});
    }

    void picker_opensOnAnEmptyRecentsTab() {
        auto picker = openPicker();
        QVERIFY(picker->loaded());
        // Recents at tab 0 plus the eight categories, which puts FLAGS at tab 8.
        QCOMPARE(picker->tabCount(), 9);
        QCOMPARE(picker->categoryName(0), QStringLiteral("RECENT"));
        QCOMPARE(picker->categoryName(8), QStringLiteral("FLAGS"));
        QCOMPARE(picker->tab(0)->rowCount(), 0);
        QCOMPARE(picker->columns(), 7);
        QAbstractItemModelTester tester(picker->tab(1));
        // The picture is named after the code point in lower-case hex: U+1F600 gives 1f600.png.
        QCOMPARE(picker->tab(1)->data(picker->tab(1)->index(0), EmojiGridModel::SourceRole),
                 QVariant(QStringLiteral("qrc:/assets/images/smiles/1f600.png")));
    }

    // A toned pick goes into the text with its tone and into the recents without it.
    void picker_tonedPickVersusStoredRecent() {
        auto picker = openPicker();
        QQmlEngine engine;
        auto input = makeInput(engine, {});
        picker->setTextController(input.get());
        const int row = rowOf(picker->tab(1), thumbsUp);
        QVERIFY(row >= 0);
        QCOMPARE(picker->toneChoices(1, row).size(), 6);
        QCOMPARE(picker->toneChoices(1, 0), QStringList());  // the grinning face has no tones
        // The skin tones start at U+1F3FB, so 2, counted from zero, is U+1F3FD.
        QCOMPARE(picker->pick(1, row, 2), u({0x1F44D, 0x1F3FD}));
        QCOMPARE(input->property("text").toString(), u({0x1F44D, 0x1F3FD}));
        QCOMPARE(texts(picker->tab(0)), QStringList{thumbsUp});
        QCOMPARE(texts(EmojiPickerInternalUtils(m_preferences.get()).getRecentEmojis()),
                 QStringList{thumbsUp});
        const QString stored = m_preferences->value(QStringLiteral("recent")).toString();
        QVERIFY2(!stored.contains(u({0x1F3FD})), qPrintable(stored));
    }

    void picker_insertsAtTheCursorReplacingTheSelection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursor");
        // The expected cursor is the insertion point plus the two units of the emoji.
        QTest::newRow("empty input") << "" << 0 << 0 << grinning << 2;
        QTest::newRow("cursor in the middle") << "hello" << 2 << 2 << "he" + grinning + "llo" << 4;
        QTest::newRow("cursor at the end") << "hello" << 5 << 5 << "hello" + grinning << 7;
        // Units 1 to 3, "ell", are replaced: h and o remain, and the cursor lands at 1 + 2 = 3.
        QTest::newRow("a selected range") << "hello" << 1 << 4 << "h" + grinning + "o" << 3;
        QTest::newRow("everything selected") << "hello" << 0 << 5 << grinning << 2;
    }

    void picker_insertsAtTheCursorReplacingTheSelection() {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, expected);
        QFETCH(int, cursor);
        auto picker = openPicker();
        QQmlEngine engine;
        auto input = makeInput(engine, text);
        if (selectionEnd > selectionStart)
            QMetaObject::invokeMethod(input.get(), "select", Q_ARG(int, selectionStart),
                                      Q_ARG(int, selectionEnd));
        else
            input->setProperty("cursorPosition", selectionStart);
        picker->setTextController(input.get());
        picker->pick(1, 0);
        QCOMPARE(input->property("text").toString(), expected);
        QCOMPARE(input->property("cursorPosition").toInt(), cursor);
        // Equal ends mean that nothing is selected, so typing on does not overwrite the emoji.
        QCOMPARE(input->property("selectionStart").toInt(),
                 input->property("selectionEnd").toInt());
    }

    void picker_pickAfterCloseDoesNothing() {
        auto picker = openPicker();
        QQmlEngine engine;
        auto input = makeInput(engine, QStringLiteral("hi"));
        picker->setTextController(input.get());
        QSignalSpy picked(picker.get(), &EmojiPicker::picked);
        // An inactive picker returns an empty string and has no side effects: the text, the signal
        // and the store are checked in turn.
        picker->setActive(false);
        QCOMPARE(picker->pick(1, 0), QString());
        QCOMPARE(input->property("text").toString(), QStringLiteral("hi"));
        QCOMPARE(picked.size(), 0);
        QVERIFY(!m_preferences->contains(QStringLiteral("recent")));
        // The input gone before the pick: the recents still learn of it, and nothing crashes.
        picker->setActive(true);
        // The test does not tell the picker that its input is gone, so the picker has to notice
        // the destruction itself.
        input.reset();
        QCOMPARE(picker->pick(1, 0), grinning);
        QCOMPARE(picked.size(), 1);
    }

    // A pick inside the recents tab reorders what is stored, not the tab under the pointer.
    void picker_pickInRecentsKeepsTheTab() {
        auto picker = openPicker();
        picker->pick(1, 1);
        picker->pick(1, 0);
        const QStringList shown = texts(picker->tab(0));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), grinning);
        // Row 1 holds the older pick. Picking it moves it to the front of the stored list, while
        // the tab keeps its order, so the cells do not shift between two clicks.
        picker->pick(0, 1);
        QCOMPARE(texts(picker->tab(0)), shown);
        QCOMPARE(texts(EmojiPickerInternalUtils(m_preferences.get()).getRecentEmojis()),
                 (QStringList{shown[1], shown[0]}));
        // Opened again, the picker shows the stored order.
        QCOMPARE(texts(openPicker()->tab(0)), (QStringList{shown[1], shown[0]}));
    }

    void gridModel_replacesRows() {
        EmojiGridModel model(Category::RECENT);
        QAbstractItemModelTester tester(&model);
        // Three lists in turn: filled from empty, then b dropped and c moved ahead of a, then d
        // put in front. The tester checks the model's signals along the way.
        model.setEmoji({emoji("a"), emoji("b"), emoji("c")});
        model.setEmoji({emoji("c"), emoji("a")});
        model.setEmoji({emoji("d"), emoji("c"), emoji("a")});
        QCOMPARE(texts(&model), (QStringList{"d", "c", "a"}));
    }

    void toneOverlayPosition_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("scroll");
        QTest::addColumn<QPointF>("expected");
        // A 280 px picker at (100, 50): cells of 40 px, the bar six cells wide.
        QTest::newRow("column 0 starts at the left edge") << 0 << 0.0 << QPointF(100, 56);
        // Index 9 is row 1, column 2: y is 56 + 40 = 96, and the centred x of 80 is held at 100.
        QTest::newRow("column 2 starts at the left edge") << 9 << 0.0 << QPointF(100, 96);
        // The cell's centre is 100 + 120 + 20 = 240; less half the bar, 120, that gives 120.
        QTest::newRow("column 3 is centred on the emoji") << 3 << 0.0 << QPointF(120, 56);
        // The bar can start no further right than 100 + 280 - 240 = 140; centred it would start at
        // 240.
        QTest::newRow("column 6 ends at the right edge") << 6 << 0.0 << QPointF(140, 56);
        // Index 18 is row 2, column 4: y is 50 + 80 + 6 - 30 = 106, and the centred x of 160 is
        // held at 140.
        QTest::newRow("column 4 ends at the right edge, scrolled")
            << 18 << 30.0 << QPointF(140, 106);
    }

    void toneOverlayPosition() {
        QFETCH(int, index);
        QFETCH(qreal, scroll);
        QFETCH(QPointF, expected);
        const QPointF at = EmojiPicker::toneOverlayPosition(index, 100, 50, 280, scroll);
        QCOMPARE(at, expected);
        // The bar of six cells always lies within the picker's width.
        QVERIFY(at.x() >= 100 && at.x() + 6 * 40 <= 380);
    }
};

// The TextEdit needs a GUI application, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TstEmojiPicker)
#include "tst_emoji_picker.moc"
