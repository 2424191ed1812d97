#pragma once

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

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

    // The shared copy of `utf8` (not empty, at most kLongestShared bytes), made by `decode` the
    // first time it comes.
    QString text(std::string_view utf8, QString (*decode)(std::string_view));

private:
    // An open-addressing table of the texts by the hash of their UTF-8 bytes: a text seen for
    // the first time costs its QString alone, with no copy of its bytes kept for the lookup.
    // A free slot holds a null text: a pooled text is never empty.
    struct Slot {
        std::size_t hash = 0;
        QString text;
    };
    void grow();

    std::vector<Slot> m_slots;  // a power of two, at most half taken
    std::size_t m_taken = 0;
    TextPool* m_outer;
};
