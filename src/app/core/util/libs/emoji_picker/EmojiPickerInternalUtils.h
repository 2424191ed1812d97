#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "core/Export.h"
#include "core/util/libs/emoji_picker/Emoji.h"

class KeyValueStore;

// The recently used emoji, kept in the platform's preferences under "recent" as a JSON array,
// newest first, each emoji without its skin tone.
class PARLORA_APP_EXPORT EmojiPickerInternalUtils final {
public:
    static constexpr auto recentKey = "recent";

    explicit EmojiPickerInternalUtils(KeyValueStore* preferences);

    // The stored entries; nothing stored, or a stored value that does not read as such a list,
    // gives none (the latter is logged).
    QList<RecentEmoji> getRecentEmojis() const;
    // Puts the emoji, without its tone, first; drops an older entry of the same emoji and keeps
    // at most `recentsMax` entries. Returns the new list, also stored.
    QList<RecentEmoji> addEmojiToRecentlyUsed(const Emoji& emoji, int recentsMax = 28) const;
    // The emoji without its first skin-tone modifier, in the picker's own form of it (so
    // "☝🏻" comes back as the picker's "☝️").
    static Emoji removeSkinTone(const Emoji& emoji);

private:
    QPointer<KeyValueStore> m_preferences;
};
