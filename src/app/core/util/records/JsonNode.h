#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/Export.h"
#include "core/util/records/Json.h"

// A read-only view of one JSON value in either of the two forms a document comes in: a Json
// tree (built by our own code, or parsed by parseJson) or an element of a document parsed by
// ParsedJson (simdjson's DOM, the fast path for bulk server data). Every record reader reads
// through this view, so a record has one field list and one set of readers for both forms.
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

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isFractional() const { return kind() == Kind::Fractional; }
    bool isNumber() const { return isInteger() || isFractional(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isList() const { return kind() == Kind::List; }

    // The value of a node of that kind; calling one on another kind is a programming error.
    bool boolean() const;
    // An integer's value, or nothing when it lies above the 64-bit signed range.
    std::optional<std::int64_t> integer() const;
    // Any number as a double.
    double number() const;
    std::string_view text() const;

    // The number of elements of a list.
    std::size_t size() const;

    // An object's member (its last value when the key comes twice); nothing when absent.
    std::optional<JsonNode> find(std::string_view key) const;

    // visit(std::string_view key, const JsonNode& value) for each member of an object, in
    // document order, each key once.
    template <class Visit>
    void forEachMember(Visit&& visit) const {
        visitMembers(&trampoline<Visit, std::string_view, const JsonNode&>, &visit, true);
    }
    // The same with every member as written, a repeated key as often as it comes; for readers
    // that let the last value win themselves.
    template <class Visit>
    void forEachWrittenMember(Visit&& visit) const {
        visitMembers(&trampoline<Visit, std::string_view, const JsonNode&>, &visit, false);
    }
    // visit(const JsonNode& element) for each element of a list, in order.
    template <class Visit>
    void forEachElement(Visit&& visit) const {
        visitElements(&trampoline<Visit, const JsonNode&>, &visit);
    }

    // The value as a tree of its own.
    Json toJson() const;

    // The tree this node shows, or nullptr for an element of a parsed document.
    const Json* tree() const { return m_tree; }

    // An element of a parsed document (`document` is a simdjson::dom::document); for ParsedJson.
    static JsonNode fromTape(const void* document, std::size_t index) {
        return JsonNode(document, index);
    }

private:
    JsonNode(const void* document, std::size_t index) : m_document(document), m_index(index) {}

    template <class Visit, class... Args>
    static void trampoline(void* visit, Args... args) {
        (*static_cast<std::remove_reference_t<Visit>*>(visit))(args...);
    }
    void visitMembers(void (*call)(void*, std::string_view, const JsonNode&), void* visit,
                      bool once) const;
    void visitElements(void (*call)(void*, const JsonNode&), void* visit) const;

    const Json* m_tree = nullptr;
    const void* m_document = nullptr;  // a simdjson::dom::document
    std::size_t m_index = 0;           // the element's place on the document's tape
};
