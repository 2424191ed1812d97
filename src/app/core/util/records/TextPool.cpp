#include "core/util/records/TextPool.h"

#include <utility>

#include "core/util/records/JsonReader.h"
#include "core/util/records/TextHash.h"

namespace {

// Read for every text a record takes: initial-exec spares each look a call into the dynamic
// linker (the application library is linked at start, never opened later).
thread_local TextPool* currentPool __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

TextPool::TextPool() : m_outer(currentPool) {
    currentPool = this;
}

TextPool::~TextPool() {
    currentPool = m_outer;
}

TextPool* TextPool::current() {
    return currentPool;
}

QString TextPool::text(std::string_view utf8, QString (*decode)(std::string_view)) {
    if (!m_sets)
        m_sets = std::make_unique<Set[]>(kSets);
    const std::size_t hash = textHash(utf8);
    Set& set = m_sets[hash & (kSets - 1)];
    if (set.recent.hash == hash && isTextOf(set.recent.text, utf8))
        return set.recent.text;
    if (set.older.hash == hash && isTextOf(set.older.text, utf8)) {
        std::swap(set.recent, set.older);
        return set.recent.text;
    }
    // The text used longer ago leaves the set; the records that took it keep their copies.
    set.older = std::exchange(set.recent, Slot{hash, decode(utf8)});
    return set.recent.text;
}
