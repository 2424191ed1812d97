#include "core/util/records/ParsedJson.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/util/records/JsonParse.h"

namespace {

// Less than parseJson's limit: a text between the two goes to parseJson, which decides.
constexpr std::size_t kMaxDepth = 256;
// Texts up to this size share one parser per thread; larger ones share another (below).
constexpr std::size_t kSharedParserLimit = 256 * 1024;

bool prepare(simdjson::dom::parser& parser, std::size_t size) {
    return parser.allocate(std::max<std::size_t>(size, 4096), kMaxDepth) == simdjson::SUCCESS;
}

simdjson::dom::parser* sharedParser() {
    thread_local simdjson::dom::parser parser;
    thread_local const bool ready = prepare(parser, kSharedParserLimit);
    return ready ? &parser : nullptr;
}

// The parser for larger texts and, below, the last large document's memory: kept for the
// large texts read back to back (several maps of one load), never beyond the event loop's
// current turn or releaseSpareMemory(), so that a large answer leaves nothing behind.
std::unique_ptr<simdjson::dom::parser>& largeParser() {
    thread_local std::unique_ptr<simdjson::dom::parser> parser;
    return parser;
}

// Drops the large parser and document once the application's loop has handled what is pending;
// false on a thread without that loop, which then keeps nothing.
bool releaseWhenIdle() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    thread_local bool queued = false;
    if (!std::exchange(queued, true)) {
        QTimer::singleShot(0, app, [] {
            queued = false;
            ParsedJson::releaseSpareMemory();
        });
    }
    return true;
}

simdjson::dom::parser* parserFor(std::size_t size) {
    if (size <= kSharedParserLimit)
        return sharedParser();
    auto& large = largeParser();
    if (large && large->capacity() >= size)
        return large.get();
    large = std::make_unique<simdjson::dom::parser>();
    if (prepare(*large, size))
        return large.get();
    large.reset();
    return nullptr;
}

// (A large document's tape alone takes eight bytes per byte of text, mostly untouched.)
std::unique_ptr<simdjson::dom::document>& spareDocument() {
    thread_local std::unique_ptr<simdjson::dom::document> document;
    return document;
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
ParsedJson& ParsedJson::operator=(ParsedJson&&) noexcept = default;
ParsedJson::~ParsedJson() {
    // Kept only while the large parser is: after its release the memory goes at once.
    if (!m_content || m_content->tree || m_content->document.capacity() <= kSharedParserLimit ||
        !largeParser())
        return;
    auto& spare = spareDocument();
    if (!spare || spare->capacity() < m_content->document.capacity())
        spare = std::make_unique<simdjson::dom::document>(std::move(m_content->document));
}

ParsedJson ParsedJson::parse(std::string_view text, std::size_t readableAfter) {
    auto content = std::make_unique<Content>();
    if (auto& spare = spareDocument();
        text.size() > kSharedParserLimit && spare && spare->capacity() >= text.size()) {
        content->document = std::move(*spare);
        spare.reset();
    }
    // simdjson reads up to SIMDJSON_PADDING bytes past the text; without that many readable
    // bytes there, it parses a padded copy.
    const bool copy = readableAfter < simdjson::SIMDJSON_PADDING;
    simdjson::dom::parser* parser = parserFor(text.size());
    const bool parsed =
        parser &&
        parser->parse_into_document(content->document, text.data(), text.size(), copy).error() ==
            simdjson::SUCCESS;
    if (text.size() > kSharedParserLimit && !releaseWhenIdle())
        releaseSpareMemory();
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
    largeParser().reset();
    spareDocument().reset();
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
