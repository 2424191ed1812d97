/*
 * Reads and rewrites the stored list of recent emoji, and strips skin tones so that one emoji
 * picked in two tones stays one entry. An addition runs the whole cycle: strip the tone, load the
 * list, change it in memory, write it back as JSON text. Apart from a lookup table of the default
 * emoji set, nothing is held between calls, so the stored value is read afresh each time.
 */
#include "core/util/libs/emoji_picker/EmojiPickerInternalUtils.h"

#include <QHash>
#include <QLoggingCategory>

#include <exception>

#include "core/storage/KeyValueStore.h"
#include "core/util/records/JsonParse.h"

Q_LOGGING_CATEGORY(lcEmojiRecents, "parlora.emoji.recents")

namespace {

QString withoutVariationSelectors(QString text) {
    text.remove(QChar(0xFE0F));
    return text;
}

// The picker's emoji by their text without U+FE0F.
const QHash<QString, Emoji>& pickerEmoji() {
    // Built at the first lookup and kept. Should two emoji differ only in U+FE0F, the later one in
    // the set replaces the earlier.
    static const QHash<QString, Emoji> index = [] {
        QHash<QString, Emoji> result;
        for (const CategoryEmoji& category : defaultEmojiSet())
            for (const Emoji& emoji : category.emoji)
                result.insert(withoutVariationSelectors(emoji.emoji()), emoji);
        return result;
    }();
    return index;
}

bool isSkinTone(char32_t point) {
    return point >= 0x1F3FB && point <= 0x1F3FF;
}

}  // namespace

EmojiPickerInternalUtils::EmojiPickerInternalUtils(KeyValueStore* preferences)
    : m_preferences(preferences) {}

QList<RecentEmoji> EmojiPickerInternalUtils::getRecentEmojis() const {
    if (!m_preferences)
        return {};
    const QString stored = m_preferences->value(QString::fromLatin1(recentKey)).toString();
    if (stored.isEmpty())
        return {};
    // An exception from one element discards the whole list, including the elements already read.
    try {
        const Json json = parseJson(stored.toStdString());
        if (!json.is_array())
            throw std::runtime_error("not a list");
        QList<RecentEmoji> result;
        for (const Json& element : json) result.append(RecentEmoji::fromJson(element));
        return result;
    } catch (const std::exception& error) {
        qCWarning(lcEmojiRecents) << "Stored recent emoji unreadable, taken as none:"
                                  << error.what();
        return {};
    }
}

QList<RecentEmoji> EmojiPickerInternalUtils::addEmojiToRecentlyUsed(const Emoji& emoji,
                                                                    int recentsMax) const {
    const Emoji plain = emoji.hasSkinTone() ? removeSkinTone(emoji) : emoji;
    QList<RecentEmoji> recents = getRecentEmojis();
    // Texts are compared exactly, U+FE0F included, so the match relies on removeSkinTone returning
    // the picker's own form.
    recents.removeIf(
        [&](const RecentEmoji& entry) { return entry.emoji().emoji() == plain.emoji(); });
    recents.prepend(RecentEmoji(RecentEmojiData{plain, 1}));
    // With a limit of 28, a new emoji on a full list makes 29 entries and the oldest is cut. A
    // negative limit counts as 0 and empties the list.
    if (recents.size() > recentsMax)
        recents.resize(qMax(0, recentsMax));
    // Without preferences the caller still gets the new list, but the next call starts from none
    // again.
    if (m_preferences) {
        Json json = Json::array();
        for (const RecentEmoji& entry : recents) json.push_back(entry.toJson());
        m_preferences->setValue(QString::fromLatin1(recentKey),
                                QString::fromStdString(json.dump()));
    }
    return recents;
}

Emoji EmojiPickerInternalUtils::removeSkinTone(const Emoji& emoji) {
    const QString& text = emoji.emoji();
    QString untoned;
    bool removed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The modifiers lie above U+FFFF, so each takes two UTF-16 units, and the bound on i + 1
        // keeps the pair inside the text. "👍🏽" has four units: the first two are copied one by
        // one, the last two are skipped together.
        if (!removed && i + 1 < text.size() && text[i].isHighSurrogate() &&
            text[i + 1].isLowSurrogate() &&
            isSkinTone(QChar::surrogateToUcs4(text[i], text[i + 1]))) {
            removed = true;
            ++i;
            continue;
        }
        untoned += text[i];
    }
    const auto known = pickerEmoji().constFind(withoutVariationSelectors(untoned));
    if (known != pickerEmoji().cend())
        return *known;
    // An emoji the picker does not list keeps its other data and just loses the modifier from its
    // text.
    EmojiData data = emoji.data();
    data.emoji = untoned;
    return Emoji(std::move(data));
}
