#include "core/util/records/TextPool.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <algorithm>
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
    const std::size_t hash = textHash(utf8);
    if (2 * (m_taken + 1) > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.text.isNull()) {
            slot = Slot{hash, decode(utf8)};
            ++m_taken;
            return slot.text;
        }
        if (slot.hash == hash && decodesTo(utf8, slot.text))
            return slot.text;
    }
}

void TextPool::grow() {
    std::vector<Slot> old =
        std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, m_slots.size() * 2)));
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (slot.text.isNull())
            continue;
        std::size_t at = slot.hash & mask;
        while (!m_slots[at].text.isNull()) at = (at + 1) & mask;
        m_slots[at] = std::move(slot);
    }
}
