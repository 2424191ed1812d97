/*
 * Applies the colour emoji font to the matches in a text document, through a highlighter that is
 * replaced whenever another document is set.
 */
#include "screens_desktop/chat/show/text_builders/EmojiHighlighter.h"

#include <QTextCharFormat>

#include "core/util/libs/special_text/EmojiPattern.h"

class EmojiHighlighter::Highlighter final : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override {
        QTextCharFormat emoji;
        emoji.setFontFamilies({QString::fromLatin1(emojiFamily)});
        for (const TextMatch& match : EmojiPattern::findAll(text))
            setFormat(int(match.start), int(match.length), emoji);
    }
};

EmojiHighlighter::EmojiHighlighter(QObject* parent) : QObject(parent) {}

EmojiHighlighter::~EmojiHighlighter() {
    // The text document owns the highlighter as its parent and may have deleted it already; the
    // QPointer is then null and this does nothing.
    delete highlighter_;
}

void EmojiHighlighter::setDocument(QQuickTextDocument* document) {
    if (document_ == document)
        return;
    delete highlighter_;
    document_ = document;
    if (document_)
        highlighter_ = new Highlighter(document_->textDocument());
    emit documentChanged();
}
