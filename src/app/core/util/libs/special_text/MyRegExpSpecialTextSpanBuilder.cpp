/*
 * Splits a text by one kind of special text after another. split() cuts a piece at the matches of
 * one kind and hands the gaps to the next, until the kinds run out and the rest becomes plain
 * spans. The order of kinds_ therefore sets the precedence, as matched text is not searched again.
 */
#include "core/util/libs/special_text/MyRegExpSpecialTextSpanBuilder.h"

#include "core/util/libs/special_text/RegExpEmojiText.h"
#include "core/util/libs/special_text/RegExpLinkText.h"

MyRegExpSpecialTextSpanBuilder::MyRegExpSpecialTextSpanBuilder(bool emojiOnly, bool phoneLinks) {
    if (!emojiOnly)
        kinds_.push_back(std::make_unique<RegExpLinkText>(phoneLinks));
    kinds_.push_back(std::make_unique<RegExpEmojiText>());
}

MyRegExpSpecialTextSpanBuilder::~MyRegExpSpecialTextSpanBuilder() = default;

QList<TextSpan> MyRegExpSpecialTextSpanBuilder::build(const QString& text) const {
    QList<TextSpan> spans;
    if (text.isEmpty()) {
        spans.append({TextSpan::Plain, QString(), 0});
        return spans;
    }
    split(text, 0, spans);
    return spans;
}

void MyRegExpSpecialTextSpanBuilder::split(QStringView piece, std::size_t kind,
                                           QList<TextSpan>& out) const {
    if (piece.isEmpty())
        return;
    if (kind == kinds_.size()) {
        out.append({TextSpan::Plain, piece.toString(), 0});
        return;
    }
    const SpecialText& special = *kinds_[kind];
    qsizetype done = 0;
    for (const TextMatch& match : special.find(piece)) {
        // The gap is empty when a match starts the piece or follows another directly; split() then
        // adds no span.
        split(piece.sliced(done, match.start - done), kind + 1, out);
        out.append(special.finishText(piece.sliced(match.start, match.length), match));
        done = match.end();
    }
    split(piece.sliced(done), kind + 1, out);
}
