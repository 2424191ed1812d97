#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Export.h"
#include "core/util/records/Json.h"

// Keys are short: comparisons the compiler inlines beat a call to memcmp for each candidate.
// From four bytes on they go by whole words, the last word overlapping the one before it, so
// no byte outside either key is read.
constexpr bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const std::size_t size = a.size();
    if (std::is_constant_evaluated() || size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    const auto word = [](std::string_view text, std::size_t at, auto type) {
        decltype(type) value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    };
    if (size < 8) {
        return word(a, 0, std::uint32_t()) == word(b, 0, std::uint32_t()) &&
               word(a, size - 4, std::uint32_t()) == word(b, size - 4, std::uint32_t());
    }
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (word(a, at, std::uint64_t()) != word(b, at, std::uint64_t()))
            return false;
    }
    return word(a, size - 8, std::uint64_t()) == word(b, size - 8, std::uint64_t());
}

// A read-only view of one JSON value in either of the two forms a document comes in: a Json
// tree (built by our own code, or parsed by parseJson) or a value of a document parsed by
// ParsedJson (simdjson's DOM, the fast path for bulk server data). Every record reader reads
// through this view, so a record has one field list and one set of readers for both forms.
//
// A parsed document is read straight from its tape, inline: bulk loads call these accessors
// several times for every field of every record. The tape is simdjson's documented DOM layout:
// one 64-bit word per value, its top byte the kind ('{', '[', '"', 'l', 'u', 'd', 't', 'f',
// 'n'), the rest a payload; a number's value is the word after it, a text's payload is its
// place in the string buffer (a 32-bit length, then the bytes), and an object's or list's
// payload holds, in its low 32 bits, the place just after its closing word and, above that,
// its element count (saturated at 2^24 - 1). An object's members are a key text followed by
// its value.
//
// The view owns nothing: the tree or the parsed document must outlive it. Objects read the way
// parseJson builds them: a key that comes twice counts once, at its first position, with its
// last value.
class PARLORA_APP_EXPORT JsonNode {
public:
    // Integral numbers are one kind, whatever their sign; a fraction or exponent makes a
    // fractional number.
    enum class Kind { Null, Bool, Integer, Fractional, Text, Object, List };

    explicit JsonNode(const Json& tree) : m_tree(&tree) {}

    Kind kind() const {
        if (!m_tape)
            return treeKind();
        switch (type()) {
            case 't':
            case 'f':
                return Kind::Bool;
            case 'l':
            case 'u':
                return Kind::Integer;
            case 'd':
                return Kind::Fractional;
            case '"':
                return Kind::Text;
            case '{':
                return Kind::Object;
            case '[':
                return Kind::List;
            default:
                return Kind::Null;
        }
    }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isFractional() const { return kind() == Kind::Fractional; }
    bool isNumber() const { return isInteger() || isFractional(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isList() const { return kind() == Kind::List; }

    // The value of a node of that kind; calling one on another kind is a programming error.
    bool boolean() const { return m_tape ? type() == 't' : treeBoolean(); }
    // An integer's value, or nothing when it lies above the 64-bit signed range.
    std::optional<std::int64_t> integer() const {
        if (!m_tape)
            return treeInteger();
        // The parser keeps an unsigned kind only for values above the signed range.
        if (type() == 'u')
            return std::nullopt;
        return following<std::int64_t>();
    }
    // Any number as a double.
    double number() const {
        if (!m_tape)
            return treeNumber();
        switch (type()) {
            case 'l':
                return double(following<std::int64_t>());
            case 'u':
                return double(following<std::uint64_t>());
            default:
                return following<double>();
        }
    }
    std::string_view text() const {
        if (!m_tape)
            return treeText();
        const char* at = m_strings + (word() & kPayload);
        std::uint32_t length;
        std::memcpy(&length, at, sizeof length);
        return {at + sizeof length, length};
    }

    // The number of elements of a list, or of members of an object as written (a repeated key
    // as often as it comes).
    std::size_t size() const;

    // An object's member (its last value when the key comes twice); nothing when absent.
    std::optional<JsonNode> find(std::string_view key) const;

    // visit(std::string_view key, const JsonNode& value) for each member of an object, in
    // document order, each key once.
    template <class Visit>
    void forEachMember(Visit&& visit) const {
        if (m_tape && !hasRepeatedKeys())
            walkMembers(
                [&](const JsonNode& key, const JsonNode& value) { visit(key.text(), value); });
        else
            visitMembers(&trampoline<Visit, std::string_view, const JsonNode&>, &visit, true);
    }
    // The same with every member as written, a repeated key as often as it comes; for readers
    // that let the last value win themselves.
    template <class Visit>
    void forEachWrittenMember(Visit&& visit) const {
        if (m_tape)
            walkMembers(
                [&](const JsonNode& key, const JsonNode& value) { visit(key.text(), value); });
        else
            visitMembers(&trampoline<Visit, std::string_view, const JsonNode&>, &visit, false);
    }
    // visit(const JsonNode& key, const JsonNode& value) for each member of an object as
    // forEachMember gives them, the key as a text node: for map entries that name their record
    // by the map key.
    template <class Visit>
    void forEachEntry(Visit&& visit) const {
        if (m_tape && !hasRepeatedKeys()) {
            walkMembers(visit);
            return;
        }
        forEachMember([&](std::string_view key, const JsonNode& value) {
            const Json keyText = std::string(key);
            visit(JsonNode(keyText), value);
        });
    }
    // visit(const JsonNode& element) for each element of a list, in order.
    template <class Visit>
    void forEachElement(Visit&& visit) const {
        if (!m_tape) {
            visitElements(&trampoline<Visit, const JsonNode&>, &visit);
            return;
        }
        if (type() != '[')
            return;
        for (std::size_t at = m_index + 1, end = closing(); at < end;) {
            const JsonNode element(m_tape, m_strings, at);
            visit(element);
            at = element.after();
        }
    }

    // The value as a tree of its own.
    Json toJson() const;

    // The tree this node shows, or nullptr for a value of a parsed document.
    const Json* tree() const { return m_tree; }

    // A value of a parsed document: its tape, its string buffer and its place on the tape; for
    // ParsedJson.
    static JsonNode fromTape(const std::uint64_t* tape, const char* strings, std::size_t index) {
        return JsonNode(tape, strings, index);
    }

private:
    static constexpr std::uint64_t kPayload = 0x00FF'FFFF'FFFF'FFFFULL;

    JsonNode(const std::uint64_t* tape, const char* strings, std::size_t index)
        : m_tape(tape), m_strings(strings), m_index(index) {}

    std::uint64_t word() const { return m_tape[m_index]; }
    char type() const { return char(word() >> 56); }
    template <class T>
    T following() const {
        T value;
        std::memcpy(&value, &m_tape[m_index + 1], sizeof value);
        return value;
    }
    // The place of an object's or list's closing word.
    std::size_t closing() const { return std::size_t(std::uint32_t(word())) - 1; }
    // The place just after this value.
    std::size_t after() const {
        switch (type()) {
            case '{':
            case '[':
                return std::size_t(std::uint32_t(word()));
            case 'l':
            case 'u':
            case 'd':
                return m_index + 2;
            default:
                return m_index + 1;
        }
    }
    // visit(key, value) for every member as written; nothing for a value that is no object.
    template <class Visit>
    void walkMembers(Visit&& visit) const {
        if (type() != '{')
            return;
        for (std::size_t at = m_index + 1, end = closing(); at < end;) {
            const JsonNode key(m_tape, m_strings, at);
            const JsonNode value(m_tape, m_strings, at + 1);
            visit(key, value);
            at = value.after();
        }
    }
    bool hasRepeatedKeys() const;

    Kind treeKind() const;
    bool treeBoolean() const;
    std::optional<std::int64_t> treeInteger() const;
    double treeNumber() const;
    std::string_view treeText() const;

    template <class Visit, class... Args>
    static void trampoline(void* visit, Args... args) {
        (*static_cast<std::remove_reference_t<Visit>*>(visit))(args...);
    }
    void visitMembers(void (*call)(void*, std::string_view, const JsonNode&), void* visit,
                      bool once) const;
    void visitElements(void (*call)(void*, const JsonNode&), void* visit) const;

    const Json* m_tree = nullptr;
    const std::uint64_t* m_tape = nullptr;  // a parsed document's tape
    const char* m_strings = nullptr;        // its string buffer
    std::size_t m_index = 0;                // the value's place on the tape
};
