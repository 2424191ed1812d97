#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "core/util/libs/special_text/TextMatch.h"

// One span of a built text: plain text, a link or an emoji picture. A link or an emoji span
// stands for its own characters, so selecting, copying and deleting work on them.
struct TextSpan {
    enum Kind { Plain, Link, Emoji };

    Kind kind = Plain;
    QString text;
    int linkKind = 0;  // LinkPattern::Kind of a link span

    bool operator==(const TextSpan&) const = default;
};

// A kind of special text: the pattern that finds it and the span that stands for a match.
class SpecialText {
public:
    virtual ~SpecialText() = default;
    virtual QList<TextMatch> find(QStringView text) const = 0;
    virtual TextSpan finishText(QStringView matched, const TextMatch& match) const = 0;
};
