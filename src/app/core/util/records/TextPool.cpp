#include "core/util/records/TextPool.h"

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

QString TextPool::text(std::string_view utf8) {
    const auto size = qsizetype(utf8.size());
    // Looked up without a copy of the bytes; only a text seen for the first time takes one.
    const auto found = m_texts.constFind(QByteArray::fromRawData(utf8.data(), size));
    if (found != m_texts.cend())
        return *found;
    QString text = QString::fromUtf8(utf8.data(), size);
    m_texts.insert(QByteArray(utf8.data(), size), text);
    return text;
}
