#include "core/util/records/ParsedJson.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <simdjson.h>
#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/util/records/JsonParse.h"

namespace {

// Less than parseJson's limit: a text between the two goes to parseJson, which decides.
constexpr std::size_t kMaxDepth = 256;
// Texts up to this size (socket frames, stream events) share one parser per thread, kept for
// good; larger ones share another (below), dropped once read. The kept parser's index takes
// four bytes per byte of capacity: sized for the rare medium text it held a megabyte for
// nothing in a settled session.
constexpr std::size_t kSharedParserLimit = 16 * 1024;

bool prepare(simdjson::dom::parser& parser, std::size_t size) {
    return parser.allocate(std::max<std::size_t>(size, 4096), kMaxDepth) == simdjson::SUCCESS;
}

// Asks for huge pages behind the 2 MiB-aligned part of a block from the allocator (or, with
// MADV_NOHUGEPAGE, takes the request back). A large text touches tens of megabytes of fresh
// memory (the structural indexes, the tape, the strings), and at 4 KiB a page its faults cost
// about as much as the parse itself. The block's extent is the allocator's own
// (malloc_usable_size), never one worked out from how simdjson sizes its buffers, so the
// advice stays inside the block whatever simdjson's version.
void adviseHugePages(const void* block, [[maybe_unused]] int advice) {
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE) && defined(__GLIBC__)
    if (!block)
        return;
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) * 1024 * 1024;
    const std::size_t bytes = malloc_usable_size(const_cast<void*>(block));
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (at + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (at + bytes) & ~(kHuge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
#else
    (void)block;
#endif
}

#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
constexpr int kHugePages = MADV_HUGEPAGE;
constexpr int kNoHugePages = MADV_NOHUGEPAGE;
#else
constexpr int kHugePages = 0;
constexpr int kNoHugePages = 0;
#endif

// The parser's stage-1 index and the document's tape and string buffer, through members that
// simdjson 3 keeps public but marks as internal.
void adviseHugePages(simdjson::dom::parser& parser, int advice = kHugePages) {
    if (parser.implementation)
        adviseHugePages(parser.implementation->structural_indexes.get(), advice);
}
void adviseHugePages(simdjson::dom::document& document, int advice = kHugePages) {
    adviseHugePages(document.tape.get(), advice);
    adviseHugePages(document.string_buf.get(), advice);
}

// Before a large buffer is freed: the allocator hands its range out again to small blocks, and
// a range still marked for huge pages gets a whole 2 MiB page behind the first of them (the
// kernel's khugepaged fills one in), so a few live bytes kept 2 MiB resident at rest.
template <typename Buffers>
void forgetHugePages(Buffers& buffers) {
    adviseHugePages(buffers, kNoHugePages);
}

simdjson::dom::parser* sharedParser() {
    thread_local simdjson::dom::parser parser;
    thread_local const bool ready = prepare(parser, kSharedParserLimit);
    return ready ? &parser : nullptr;
}

// The parser for larger texts and, below, the last large document's memory: kept for the
// large texts read back to back (several maps of one load), never beyond the event loop's
// current turn or releaseSpareMemory(), so that a large answer leaves nothing behind. Fresh
// memory for each large text would cost its page faults, about as much as the parse itself.
std::unique_ptr<simdjson::dom::parser>& largeParser() {
    thread_local std::unique_ptr<simdjson::dom::parser> parser;
    return parser;
}

// The KeepWarm tokens alive on this thread.
thread_local int warmKeepers = 0;

// Drops the large parser and document once the application's loop has handled what is pending
// and no KeepWarm lives. A thread without that loop (tests, benchmarks, fuzzing) has no turn
// that ends: it keeps them for its next large text, as a caller that keeps its own simdjson
// parser does, until releaseSpareMemory() or the thread's end.
void releaseWhenIdle() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || warmKeepers > 0)
        return;
    thread_local bool queued = false;
    if (!std::exchange(queued, true)) {
        QTimer::singleShot(0, app, [] {
            queued = false;
            // A token taken later in the turn that queued this keeps the memory after all.
            if (warmKeepers == 0)
                ParsedJson::releaseSpareMemory();
        });
    }
}

// The capacity of the parser or document that replaces a kept one too small for a text of
// `size` bytes: room for twice the text. A load's answers tend to grow (a widget's users, then
// all users, then all chats), and with that room the next one fits the memory already faulted
// in. The room costs address space only: a text touches the part it fills.
std::size_t grownCapacity(std::size_t size) {
    return 2 * size;
}

simdjson::dom::parser* parserFor(std::size_t size) {
    if (size <= kSharedParserLimit)
        return sharedParser();
    auto& large = largeParser();
    if (large && large->capacity() >= size)
        return large.get();
    std::size_t capacity = size;
    if (large) {
        capacity = grownCapacity(size);
        forgetHugePages(*large);
    }
    large = std::make_unique<simdjson::dom::parser>();
    if (prepare(*large, capacity)) {
        adviseHugePages(*large);
        return large.get();
    }
    large.reset();
    return nullptr;
}

// (A large document's tape alone takes eight bytes per byte of text, mostly untouched.)
std::unique_ptr<simdjson::dom::document>& spareDocument() {
    thread_local std::unique_ptr<simdjson::dom::document> document;
    return document;
}

// Documents of small texts (socket frames, stream events) kept for the next ones, so that a
// frame's parse allocates nothing of its own.
constexpr std::size_t kPooledLimit = 16 * 1024;
constexpr std::size_t kPoolSize = 8;
// The least capacity of a pooled document, so that most frames fit the one they are given.
constexpr std::size_t kPooledMinimum = 1024;
// Set once the thread's pool is gone; plain, so still readable by anything destroyed after it.
thread_local bool poolClosed = false;
struct DocumentPool {
    std::vector<simdjson::dom::document> documents;
    ~DocumentPool() { poolClosed = true; }
};
// Nothing once the thread is ending.
std::vector<simdjson::dom::document>* documentPool() {
    if (poolClosed)
        return nullptr;
    thread_local DocumentPool pool;
    return &pool.documents;
}

}  // namespace

struct ParsedJson::Content {
    simdjson::dom::document document;
    std::optional<Json> tree;
};

ParsedJson::ParsedJson(std::unique_ptr<Content> content) : m_content(std::move(content)) {}

ParsedJson::ParsedJson(Json tree) : m_content(std::make_unique<Content>()) {
    m_content->tree = std::move(tree);
}

ParsedJson::ParsedJson(ParsedJson&&) noexcept = default;
ParsedJson& ParsedJson::operator=(ParsedJson&& other) noexcept {
    // The content given up goes the way of a destroyed one: pooled, kept, or freed without
    // its huge-page advice.
    if (this != &other) {
        ParsedJson givenUp(std::move(*this));
        m_content = std::move(other.m_content);
    }
    return *this;
}
ParsedJson::~ParsedJson() {
    if (!m_content || m_content->tree)
        return;
    const std::size_t capacity = m_content->document.capacity();
    if (capacity > 0 && capacity <= kPooledLimit) {
        if (auto* pool = documentPool(); pool && pool->size() < kPoolSize)
            pool->push_back(std::move(m_content->document));
        return;
    }
    if (capacity <= kSharedParserLimit)
        return;
    // Kept only while the large parser is: after its release the memory goes at once.
    if (auto& spare = spareDocument(); largeParser() && (!spare || spare->capacity() < capacity)) {
        if (spare)
            forgetHugePages(*spare);
        spare = std::make_unique<simdjson::dom::document>(std::move(m_content->document));
        return;
    }
    forgetHugePages(m_content->document);
}

ParsedJson ParsedJson::parse(std::string_view text, std::size_t readableAfter) {
    auto content = std::make_unique<Content>();
    if (auto* pool = documentPool(); pool && text.size() <= kPooledLimit && !pool->empty() &&
                                     pool->back().capacity() >= text.size()) {
        content->document = std::move(pool->back());
        pool->pop_back();
    }
    // A failed allocation leaves the document empty: the parser then allocates for itself.
    if (text.size() <= kPooledLimit && content->document.capacity() < text.size() &&
        content->document.allocate(std::max<std::size_t>(text.size(), kPooledMinimum)) !=
            simdjson::SUCCESS)
        content->document = simdjson::dom::document();
    std::size_t capacity = text.size();
    if (auto& spare = spareDocument(); text.size() > kSharedParserLimit && spare) {
        if (spare->capacity() >= text.size()) {
            content->document = std::move(*spare);
        } else {
            capacity = grownCapacity(text.size());
            forgetHugePages(*spare);
        }
        spare.reset();
    }
    if (text.size() > kSharedParserLimit && content->document.capacity() < text.size() &&
        content->document.allocate(capacity) == simdjson::SUCCESS)
        adviseHugePages(content->document);
    // simdjson reads up to SIMDJSON_PADDING bytes past the text; without that many readable
    // bytes there, it parses a padded copy.
    static_assert(kReadAhead >= simdjson::SIMDJSON_PADDING);
    const bool copy = readableAfter < simdjson::SIMDJSON_PADDING;
    simdjson::dom::parser* parser = parserFor(text.size());
    const bool parsed =
        parser &&
        parser->parse_into_document(content->document, text.data(), text.size(), copy).error() ==
            simdjson::SUCCESS;
    if (text.size() > kSharedParserLimit)
        releaseWhenIdle();
    if (parsed)
        return ParsedJson(std::move(content));
    return ParsedJson(parseJson(text));
}

ParsedJson ParsedJson::parseBytes(QByteArray text) {
    // The space its block holds after its end (none for raw data it does not own); taken by
    // value, a shared copy, because only a non-const array shows its block.
    return parse(std::string_view(text.constData(), std::size_t(text.size())),
                 std::size_t(std::max<qsizetype>(text.data_ptr().freeSpaceAtEnd(), 0)));
}

void ParsedJson::releaseSpareMemory() {
    if (auto& parser = largeParser()) {
        forgetHugePages(*parser);
        parser.reset();
    }
    if (auto& spare = spareDocument()) {
        forgetHugePages(*spare);
        spare.reset();
    }
}

bool ParsedJson::holdsSpareMemory() {
    return largeParser() || spareDocument();
}

ParsedJson::KeepWarm::KeepWarm() {
    ++warmKeepers;
}

ParsedJson::KeepWarm::~KeepWarm() {
    if (--warmKeepers == 0 && holdsSpareMemory())
        releaseWhenIdle();
}

JsonNode ParsedJson::root() const {
    if (m_content->tree)
        return JsonNode(*m_content->tree);
    const simdjson::dom::document& document = m_content->document;
    // The root value sits just after the tape's opening word.
    return JsonNode::fromTape(document.tape.get(),
                              reinterpret_cast<const char*>(document.string_buf.get()), 1);
}

bool ParsedJson::isFast() const {
    return !m_content->tree;
}
