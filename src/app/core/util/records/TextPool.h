#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/Export.h"

// The repeated texts of a bulk load, kept once. While a pool lives on a thread, textOf() hands
// out one shared copy of each short text that comes again instead of a new one per occurrence:
// the thousands of records a load reads repeat the same addresses, colours, places, statuses and
// keys, and each copy held an allocation of its own for as long as the record lived. The pool
// itself goes with the load; the texts stay with the records that took them.
//
// The pool remembers the texts seen last, not every one: a bounded table that stays in the
// processor's cache. A load's texts are mostly unique (keys, names, message texts); holding
// every one of them grew a table of megabytes whose every lookup missed the cache, for texts
// that never came again. A text that repeats within a few thousand others is still shared.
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

    // The shared copy of `utf8` (not empty, at most kLongestShared bytes) when the pool still
    // holds it, else the one made by `decode`, which the pool then holds.
    QString text(std::string_view utf8, QString (*decode)(std::string_view));

private:
    // A text by the hash of its UTF-8 bytes; a free slot holds a null text (a pooled text is
    // never empty).
    struct Slot {
        std::size_t hash = 0;
        QString text;
    };
    // Two texts per set, the one used last first: a set is one cache line, and a text that
    // keeps coming stays in its set while unique texts pass through the other slot.
    struct alignas(2 * sizeof(Slot)) Set {
        Slot recent;
        Slot older;
    };
    static constexpr std::size_t kSets = 2048;  // 128 KiB

    std::unique_ptr<Set[]> m_sets;  // made with the first text
    TextPool* m_outer;
};
