#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <string_view>

#include "core/Export.h"

// The repeated texts of a bulk load, kept once. While a pool lives on a thread, textOf() hands
// out one shared copy of each short text instead of a new one per occurrence: the thousands of
// records a load reads repeat the same addresses, colours, places, statuses and keys, and
// each copy held an allocation of its own for as long as the record lived. The pool itself
// goes with the load; the texts stay with the records that took them.
//
// A pool serves its thread until it ends, so it never lives across a suspension of a
// coroutine (another one would read through it). An inner pool shadows an outer one.
class PARLORA_APP_EXPORT TextPool {
public:
    // Longer texts (message bodies) are seldom repeated and are converted as they come.
    static constexpr std::size_t kLongestShared = 128;

    TextPool();
    ~TextPool();
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The pool serving this thread, or nullptr.
    static TextPool* current();

    // The shared copy of `utf8` (at most kLongestShared bytes).
    QString text(std::string_view utf8);

private:
    QHash<QByteArray, QString> m_texts;
    TextPool* m_outer;
};
