/*
 * Keeps one grid model per tab, recents first, and carries a chosen emoji to where it is needed. A
 * pick applies the skin tone, records the emoji among the recents, refreshes their tab, inserts
 * the text into the attached input and then emits picked(). Tab and row numbers from QML are
 * checked on each entry, and a bad one yields an empty result.
 */
#include "core/util/libs/emoji_picker/EmojiPicker.h"

#include <QVariant>

#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/libs/emoji_picker/EmojiGridModel.h"
#include "core/util/libs/emoji_picker/EmojiPickerUtils.h"

namespace {

// Indexed by the numeric value of Category, so the order here has to match that enumeration.
const char* const kCategoryNames[] = {"RECENT", "SMILEYS", "ANIMALS", "FOODS", "ACTIVITIES",
                                      "TRAVEL", "OBJECTS", "SYMBOLS", "FLAGS"};

}  // namespace

EmojiPicker::EmojiPicker(QObject* parent)
    : EmojiPicker(Registry::instance().find<KeyValueStore>(QString::fromLatin1(preferencesTag)),
                  Config{}, parent) {}

EmojiPicker::EmojiPicker(KeyValueStore* preferences, Config config, QObject* parent)
    : QObject(parent), m_config(config), m_utils(preferences) {
    load();
}

EmojiPicker::~EmojiPicker() = default;

void EmojiPicker::load() {
    // A reload deletes the old models at once; a pointer obtained from tab() must not be used
    // after it.
    qDeleteAll(m_tabs);
    m_tabs.clear();
    auto* recents = new EmojiGridModel(Category::RECENT, this);
    QList<Emoji> recentEmoji;
    for (const RecentEmoji& entry : m_utils.getRecentEmojis()) recentEmoji.append(entry.emoji());
    recents->setEmoji(recentEmoji);
    // The recents have to be tab 0, since pick() refreshes them through m_tabs.first().
    m_tabs.append(recents);
    for (const CategoryEmoji& category : defaultEmojiSet()) {
        auto* model = new EmojiGridModel(category.category, this);
        model->setEmoji(category.emoji);
        m_tabs.append(model);
    }
    m_loaded = true;
    emit loadedChanged();
}

void EmojiPicker::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

void EmojiPicker::setTextController(QObject* controller) {
    if (controller == m_textController)
        return;
    m_textController = controller;
    emit textControllerChanged();
}

QString EmojiPicker::categoryName(int tab) const {
    if (tab < 0 || tab >= m_tabs.size())
        return {};
    return QString::fromLatin1(kCategoryNames[int(m_tabs[tab]->category())]);
}

EmojiGridModel* EmojiPicker::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr;
}

QStringList EmojiPicker::toneChoices(int tab, int row) const {
    const EmojiGridModel* model = this->tab(tab);
    if (!m_config.skinTonesEnabled || !model || row < 0 || row >= model->emoji().size())
        return {};
    const Emoji& emoji = model->emoji()[row];
    if (!emoji.hasSkinTone())
        return {};
    // The plain emoji comes first, so a choice is one ahead of the tone number pick() takes:
    // choice 3 is tone 2, and choice 0 is any tone outside the range, such as -1.
    QStringList choices{emoji.emoji()};
    for (const QString& tone : EmojiPickerUtils::skinTones())
        choices.append(EmojiPickerUtils::instance().applySkinTone(emoji, tone).emoji());
    return choices;
}

QString EmojiPicker::pick(int tab, int row, int tone) {
    EmojiGridModel* model = this->tab(tab);
    if (!m_active || !model || row < 0 || row >= model->emoji().size())
        return {};
    // A copy, because the model's list may be replaced below while the emoji is still needed.
    Emoji emoji = model->emoji()[row];
    if (tone >= 0 && tone < EmojiPickerUtils::skinTones().size() && emoji.hasSkinTone())
        emoji =
            EmojiPickerUtils::instance().applySkinTone(emoji, EmojiPickerUtils::skinTones()[tone]);
    const Category category = model->category();
    const QList<RecentEmoji> recents = m_utils.addEmojiToRecentlyUsed(emoji, m_config.recentsMax);
    // A pick from the recents is stored, but its tab is not rearranged, so cells stay put while
    // the user picks from them. The new order shows after a pick from another tab or a reload.
    if (category != Category::RECENT) {
        QList<Emoji> recentEmoji;
        for (const RecentEmoji& entry : recents) recentEmoji.append(entry.emoji());
        m_tabs.first()->setEmoji(recentEmoji);
    }
    // Inserted before the signal, so listeners already find the emoji in the text.
    insertIntoText(emoji.emoji());
    emit picked(int(category), emoji.emoji());
    return emoji.emoji();
}

void EmojiPicker::insertIntoText(const QString& emoji) {
    QObject* input = m_textController;
    if (!input)
        return;
    // Both ends are read before the removal, which changes the selection. The emoji then goes in
    // where the selected text began.
    const int start = input->property("selectionStart").toInt();
    const int end = input->property("selectionEnd").toInt();
    if (end > start)
        QMetaObject::invokeMethod(input, "remove", Q_ARG(int, start), Q_ARG(int, end));
    QMetaObject::invokeMethod(input, "insert", Q_ARG(int, start), Q_ARG(QString, emoji));
    // Positions count UTF-16 units, not visible characters: an emoji of two units inserted at 4
    // puts the cursor at 6.
    input->setProperty("cursorPosition", start + int(emoji.size()));
}

QPointF EmojiPicker::toneOverlayPosition(int index, qreal pickerX, qreal pickerY, qreal pickerWidth,
                                         qreal scrollOffset, int columns) {
    // The number of columns must not be zero.
    const int column = index % columns;
    const int row = index / columns;
    const qreal d = pickerWidth / columns;
    const int middle = columns / 2;
    qreal shift;
    // The shift cancels the column on either side of the middle. With a width of 350 and 7
    // columns, d is 50: columns 0 to 2 put the overlay at pickerX, column 3 at pickerX + 25 and
    // columns 4 to 6 at pickerX + 50.
    if (column < middle)
        shift = -column * d;
    else if (column == middle)
        shift = -2.5 * d;
    else
        shift = (1 - column) * d;
    // The last -d lifts the overlay one row above the cell, and the scroll offset turns the row's
    // place in the grid into its place on screen.
    return {pickerX + column * d + shift, pickerY + tabBarHeight + row * d - scrollOffset - d};
}
