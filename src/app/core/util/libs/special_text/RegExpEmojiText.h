/*
 * Plugs the emoji search into the special-text interface: each match becomes a span that keeps its
 * own characters, with 0 as link kind.
 */
#pragma once

#include "core/Export.h"
#include "core/util/libs/special_text/EmojiPattern.h"
#include "core/util/libs/special_text/SpecialText.h"

// Emoji in text, each drawn as one picture.
class PARLORA_APP_EXPORT RegExpEmojiText final : public SpecialText {
public:
    QList<TextMatch> find(QStringView text) const override { return EmojiPattern::findAll(text); }
    TextSpan finishText(QStringView matched, const TextMatch&) const override {
        return {TextSpan::Emoji, matched.toString(), 0};
    }
};
