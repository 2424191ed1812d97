#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "core/Export.h"
#include "core/util/libs/special_text/SpecialText.h"

// Cuts a text into plain, link and emoji spans. Links are found first and emoji only in the
// text between them, so an emoji inside a link stays part of the link. With `emojiOnly` (the
// composer's input) only emoji are special; `phoneLinks` makes phone numbers links too.
class PARLORA_APP_EXPORT MyRegExpSpecialTextSpanBuilder final {
public:
    explicit MyRegExpSpecialTextSpanBuilder(bool emojiOnly, bool phoneLinks = false);
    ~MyRegExpSpecialTextSpanBuilder();

    // The spans of `text` in text order; an empty text gives one empty plain span.
    QList<TextSpan> build(const QString& text) const;

private:
    void split(QStringView piece, std::size_t kind, QList<TextSpan>& out) const;

    std::vector<std::unique_ptr<SpecialText>> kinds_;
};
