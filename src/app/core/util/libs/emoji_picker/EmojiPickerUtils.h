#pragma once

#include <QString>

#include "core/Export.h"
#include "core/util/libs/emoji_picker/Emoji.h"

// Skin tones of the picker's emoji.
class PARLORA_APP_EXPORT EmojiPickerUtils final {
public:
    static const EmojiPickerUtils& instance();

    // The five tone modifiers U+1F3FB to U+1F3FF, lightest first.
    static const QList<QString>& skinTones();

    // The emoji with the tone right after its first code point. A U+FE0F that followed that
    // code point is dropped: "☝️" with a tone is U+261D U+1F3FB, the sequence that has a
    // picture, not U+261D U+FE0F U+1F3FB, which shows as two. Name and hasSkinTone are kept.
    Emoji applySkinTone(const Emoji& emoji, const QString& tone) const;
};
