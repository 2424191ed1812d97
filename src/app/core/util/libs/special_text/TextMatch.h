#pragma once

#include <QList>
#include <QStringView>

// One match of a special-text pattern: a stretch of UTF-16 code units.
struct TextMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    int alternative = 0;  // which alternative of the pattern matched, where it has several

    qsizetype end() const { return start + length; }
    bool operator==(const TextMatch&) const = default;
};
