#include "core/util/records/TextPool.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <utility>

#include "core/util/records/TextHash.h"

namespace {

// Read for every text a record takes: initial-exec spares each look a call into the dynamic
// linker (the application library is linked at start, never opened later).
thread_local TextPool* currentPool __attribute__((tls_model("initial-exec"))) = nullptr;

// Whether `text` is what `utf8` decodes to: ASCII bytes against its characters one by one,
// anything else through Qt's comparison of UTF-8 with UTF-16.
bool decodesTo(std::string_view utf8, const QString& text) {
    if (text.size() == qsizetype(utf8.size())) {
        const QChar* chars = text.constData();
        std::size_t i = 0;
        for (; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x80)
                break;
            if (chars[i].unicode() != byte)
                return false;
        }
        if (i == utf8.size())
            return true;
    }
    return QAnyStringView::equal(QUtf8StringView(utf8.data(), qsizetype(utf8.size())), text);
}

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
    if (set.recent.hash == hash && decodesTo(utf8, set.recent.text))
        return set.recent.text;
    if (set.older.hash == hash && decodesTo(utf8, set.older.text)) {
        std::swap(set.recent, set.older);
        return set.recent.text;
    }
    // The text used longer ago leaves the set; the records that took it keep their copies.
    set.older = std::exchange(set.recent, Slot{hash, decode(utf8)});
    return set.recent.text;
}
