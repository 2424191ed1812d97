/*
 * Builds the toned form of an emoji by splicing a modifier into its text; the shared instance and
 * the tone list are each made at first use.
 */
#include "core/util/libs/emoji_picker/EmojiPickerUtils.h"

const EmojiPickerUtils& EmojiPickerUtils::instance() {
    static const EmojiPickerUtils utils;
    return utils;
}

const QList<QString>& EmojiPickerUtils::skinTones() {
    static const QList<QString> tones = [] {
        QList<QString> result;
        for (char32_t tone = 0x1F3FB; tone <= 0x1F3FF; ++tone)
            result.append(QString::fromUcs4(&tone, 1));
        return result;
    }();
    return tones;
}

Emoji EmojiPickerUtils::applySkinTone(const Emoji& emoji, const QString& tone) const {
    const QString& text = emoji.emoji();
    if (text.isEmpty())
        return emoji;
    // Length of the first code point in UTF-16 units. For "☝️" (U+261D U+FE0F) `first` is 1 and
    // `rest` becomes 2, so the tone takes the selector's place; whatever follows is kept.
    const qsizetype first =
        text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    qsizetype rest = first;
    if (rest < text.size() && text[rest] == QChar(0xFE0F))
        ++rest;
    EmojiData data = emoji.data();
    data.emoji = text.first(first) + tone + text.mid(rest);
    return Emoji(std::move(data));
}
