#include "core/util/records/JsonParse.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Builds the document through nlohmann's SAX interface, appending object members directly to
// the order-keeping storage and finding duplicates through an index once an object is large.
class OrderedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit OrderedBuilder(Json& root) : m_root(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(number_integer_t value) { return put(value); }
    bool number_unsigned(number_unsigned_t value) { return put(value); }
    bool number_float(number_float_t value, const string_t&) { return put(value); }
    bool string(string_t& value) { return put(std::move(value)); }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool key(string_t& name) {
        Frame& frame = m_stack.back();
        // The order-keeping map is a vector of members underneath; index it as one.
        auto& members = static_cast<Members&>(frame.container->get_ref<Json::object_t&>());
        const std::size_t found = frame.indexOf(members, name);
        if (found != kNone) {
            m_target = &members[found].second;
            *m_target = nullptr;
            return true;
        }
        members.emplace_back(name, nullptr);
        frame.remember(members, std::move(name));
        m_target = &members.back().second;
        return true;
    }
    bool end_object() {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() {
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // Rethrow as what it is, as Json::parse would, not as a copy of the base class: a
        // parse error, or out of range for a number too large for a double.
        if (const auto* parseError = dynamic_cast<const Json::parse_error*>(&error))
            throw *parseError;
        if (const auto* outOfRange = dynamic_cast<const Json::out_of_range*>(&error))
            throw *outOfRange;
        throw error;
    }

private:
    using Members = Json::object_t::Container;
    static constexpr std::size_t kNone = std::size_t(-1);
    // Deeper documents are refused: everything that walks a document (equality, hashing,
    // writing) recurses, and no answer of the service nests anywhere near this.
    static constexpr std::size_t kMaxDepth = 512;
    static constexpr std::size_t kScanLimit = 16;

    struct Frame {
        Json* container;
        std::unordered_map<std::string, std::size_t> index;  // filled once the object is large

        std::size_t indexOf(const Members& members, const std::string& name) const {
            if (members.size() <= kScanLimit) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == name)
                        return i;
                }
                return kNone;
            }
            const auto found = index.find(name);
            return found == index.end() ? kNone : found->second;
        }
        void remember(const Members& members, std::string name) {
            if (members.size() <= kScanLimit)
                return;
            if (index.empty()) {
                for (std::size_t i = 0; i + 1 < members.size(); ++i)
                    index.emplace(members[i].first, i);
            }
            index.emplace(std::move(name), members.size() - 1);
        }
    };

    bool open(Json::value_t kind) {
        if (m_stack.size() >= kMaxDepth) {
            throw Json::parse_error::create(101, 0, "document nested more than 512 levels deep",
                                            nullptr);
        }
        put(Json(kind));
        m_stack.push_back({m_last, {}});
        return true;
    }

    // Places a value where the parser is: the root, the member just keyed, or the end of the
    // array being built. Remembers where it went, for containers that follow.
    template <class Value>
    bool put(Value&& value) {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            m_last = &m_root;
        } else if (m_stack.back().container->is_array()) {
            auto& elements = m_stack.back().container->get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            m_last = &elements.back();
        } else {
            *m_target = Json(std::forward<Value>(value));
            m_last = m_target;
        }
        return true;
    }

    Json& m_root;
    std::vector<Frame> m_stack;
    Json* m_target = nullptr;
    Json* m_last = nullptr;
};

}  // namespace

Json parseJson(std::string_view text) {
    Json root;
    OrderedBuilder builder(root);
    Json::sax_parse(text, &builder);
    return root;
}
