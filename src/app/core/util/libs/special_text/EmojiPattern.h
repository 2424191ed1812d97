#pragma once

#include <QList>
#include <QStringView>

#include "core/Export.h"
#include "core/util/libs/special_text/TextMatch.h"

// Finds emoji sequences of Unicode Emoji 15.0 in UTF-16 text: every RGI sequence (keycaps,
// skin tones, flags, the subdivision flags, ZWJ sequences) and every single emoji code point,
// with or without U+FE0F. At each position the longest known sequence wins; a position costs
// at most the length of the longest sequence, so a search is linear in the text.
class PARLORA_APP_EXPORT EmojiPattern final {
public:
    // Length in code units of the longest emoji sequence starting at `pos`, 0 when none.
    static qsizetype matchAt(QStringView text, qsizetype pos);
    // All non-overlapping matches, left to right.
    static QList<TextMatch> findAll(QStringView text);
};
