#include "core/util/records/ParsedJson.h"

#include <simdjson.h>

#include <optional>

#include "core/util/records/JsonParse.h"
#include "core/util/records/SimdElement.h"

namespace {

// Less than parseJson's limit: a text between the two goes to parseJson, which decides.
constexpr std::size_t kMaxDepth = 256;
// Texts up to this size share one parser per thread; a larger one gets a parser of its own,
// so that its working memory goes back as soon as the text is read.
constexpr std::size_t kSharedParserLimit = 256 * 1024;

bool prepare(simdjson::dom::parser& parser, std::size_t size) {
    return parser.allocate(std::max<std::size_t>(size, 4096), kMaxDepth) == simdjson::SUCCESS;
}

simdjson::dom::parser* sharedParser() {
    thread_local simdjson::dom::parser parser;
    thread_local const bool ready = prepare(parser, kSharedParserLimit);
    return ready ? &parser : nullptr;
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
ParsedJson::~ParsedJson() = default;

ParsedJson ParsedJson::parse(std::string_view text) {
    auto content = std::make_unique<Content>();
    std::optional<simdjson::dom::parser> own;
    simdjson::dom::parser* parser = nullptr;
    if (text.size() <= kSharedParserLimit) {
        parser = sharedParser();
    } else if (own.emplace(); prepare(*own, text.size())) {
        parser = &*own;
    }
    if (parser &&
        parser->parse_into_document(content->document, text.data(), text.size()).error() ==
            simdjson::SUCCESS)
        return ParsedJson(std::move(content));
    return ParsedJson(parseJson(text));
}

JsonNode ParsedJson::root() const {
    if (m_content->tree)
        return JsonNode(*m_content->tree);
    return simd_element::node(m_content->document.root());
}

bool ParsedJson::isFast() const {
    return !m_content->tree;
}
