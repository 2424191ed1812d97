/*
 * Turns the generated emoji tables into lists of Emoji records, one list per category in table
 * order, and formats a single record as text. The conversion from UTF-8 happens on the first
 * request, and later requests share its result.
 */
#include "core/util/libs/emoji_picker/Emoji.h"

QString Emoji::toString() const {
    return QStringLiteral("Emoji: ") + emoji() + QStringLiteral(", Name: ") + name() +
           QStringLiteral(", HasSkinTone: ") +
           (hasSkinTone() ? QStringLiteral("true") : QStringLiteral("false"));
}

const QList<CategoryEmoji>& defaultEmojiSet() {
    // A local static is initialised once even when several threads ask at the same time, and the
    // returned reference stays valid until the program ends.
    static const QList<CategoryEmoji> set = [] {
        QList<CategoryEmoji> result;
        for (std::size_t c = 0; c < emoji_picker_data::kCategoriesCount; ++c) {
            const auto& data = emoji_picker_data::kCategories[c];
            CategoryEmoji category{data.category, {}};
            category.emoji.reserve(qsizetype(data.count));
            for (std::size_t i = 0; i < data.count; ++i) {
                const auto& entry = data.entries[i];
                category.emoji.append(
                    Emoji(EmojiData{QString::fromUtf8(entry.emoji), QString::fromUtf8(entry.name),
                                    entry.hasSkinTone}));
            }
            result.append(std::move(category));
        }
        return result;
    }();
    return set;
}
