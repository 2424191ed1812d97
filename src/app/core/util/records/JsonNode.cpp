#include "core/util/records/JsonNode.h"

#include <simdjson.h>

#include <bit>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/util/records/SimdElement.h"

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Above this many members an object's keys are checked for repeats through a hash table.
constexpr std::size_t kScanLimit = 16;

bool hasRepeatedKeys(const simdjson::dom::object& object) {
    std::vector<std::string_view> keys;
    for (const auto member : object) keys.push_back(member.key);
    if (keys.size() <= kScanLimit) {
        for (std::size_t i = 1; i < keys.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (keys[i] == keys[j])
                    return true;
            }
        }
        return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(keys.size());
    for (const std::string_view key : keys) {
        if (!seen.insert(key).second)
            return true;
    }
    return false;
}

}  // namespace

JsonNode::Kind JsonNode::kind() const {
    if (m_tree) {
        switch (m_tree->type()) {
            case Json::value_t::null:
            case Json::value_t::discarded:
                return Kind::Null;
            case Json::value_t::boolean:
                return Kind::Bool;
            case Json::value_t::number_integer:
            case Json::value_t::number_unsigned:
                return Kind::Integer;
            case Json::value_t::number_float:
                return Kind::Fractional;
            case Json::value_t::string:
                return Kind::Text;
            case Json::value_t::object:
                return Kind::Object;
            case Json::value_t::array:
            case Json::value_t::binary:
                return Kind::List;
        }
        return Kind::Null;
    }
    switch (simd_element::of(m_document, m_index).type()) {
        case element_type::NULL_VALUE:
            return Kind::Null;
        case element_type::BOOL:
            return Kind::Bool;
        case element_type::INT64:
        case element_type::UINT64:
            return Kind::Integer;
        case element_type::DOUBLE:
            return Kind::Fractional;
        case element_type::STRING:
            return Kind::Text;
        case element_type::OBJECT:
            return Kind::Object;
        case element_type::ARRAY:
            return Kind::List;
    }
    return Kind::Null;
}

bool JsonNode::boolean() const {
    if (m_tree)
        return m_tree->get<bool>();
    return simd_element::of(m_document, m_index).get_bool().value_unsafe();
}

std::optional<std::int64_t> JsonNode::integer() const {
    constexpr auto kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (m_tree) {
        if (m_tree->is_number_unsigned()) {
            const auto value = m_tree->get<std::uint64_t>();
            return value > kMax ? std::nullopt : std::optional<std::int64_t>(std::int64_t(value));
        }
        return m_tree->get<std::int64_t>();
    }
    const element value = simd_element::of(m_document, m_index);
    if (value.is_int64())
        return value.get_int64().value_unsafe();
    // An unsigned element lies above the signed range by construction.
    return std::nullopt;
}

double JsonNode::number() const {
    if (m_tree)
        return m_tree->get<double>();
    const element value = simd_element::of(m_document, m_index);
    switch (value.type()) {
        case element_type::INT64:
            return double(value.get_int64().value_unsafe());
        case element_type::UINT64:
            return double(value.get_uint64().value_unsafe());
        default:
            return value.get_double().value_unsafe();
    }
}

std::string_view JsonNode::text() const {
    if (m_tree)
        return m_tree->get_ref<const std::string&>();
    return simd_element::of(m_document, m_index).get_string().value_unsafe();
}

std::size_t JsonNode::size() const {
    if (m_tree)
        return m_tree->size();
    // The tape saturates its count at 2^24 - 1; count the rest by walking.
    const auto list = simd_element::arrayOf(m_document, m_index);
    const std::size_t counted = list.size();
    if (counted < 0xFFFFFF)
        return counted;
    std::size_t walked = 0;
    for ([[maybe_unused]] const element item : list) ++walked;
    return walked;
}

std::optional<JsonNode> JsonNode::find(std::string_view key) const {
    if (m_tree) {
        const auto found = m_tree->find(key);
        if (found == m_tree->end())
            return std::nullopt;
        return JsonNode(*found);
    }
    std::optional<JsonNode> last;
    for (const auto member : simd_element::objectOf(m_document, m_index)) {
        if (member.key == key)
            last = simd_element::node(member.value);
    }
    return last;
}

void JsonNode::visitMembers(void (*call)(void*, std::string_view, const JsonNode&), void* visit,
                            bool once) const {
    if (m_tree) {
        for (const auto& [key, value] : m_tree->items()) call(visit, key, JsonNode(value));
        return;
    }
    const auto object = simd_element::objectOf(m_document, m_index);
    if (!once || !hasRepeatedKeys(object)) {
        for (const auto member : object) call(visit, member.key, simd_element::node(member.value));
        return;
    }
    // Rare: a repeated key keeps its first place and takes its last value, as parseJson does.
    std::vector<std::pair<std::string_view, element>> members;
    std::unordered_map<std::string_view, std::size_t> places;
    for (const auto member : object) {
        const auto [place, added] = places.emplace(member.key, members.size());
        if (added)
            members.emplace_back(member.key, member.value);
        else
            members[place->second].second = member.value;
    }
    for (const auto& [key, value] : members) call(visit, key, simd_element::node(value));
}

void JsonNode::visitElements(void (*call)(void*, const JsonNode&), void* visit) const {
    if (m_tree) {
        for (const Json& value : *m_tree) call(visit, JsonNode(value));
        return;
    }
    for (const element value : simd_element::arrayOf(m_document, m_index))
        call(visit, simd_element::node(value));
}

Json JsonNode::toJson() const {
    if (m_tree)
        return *m_tree;
    switch (kind()) {
        case Kind::Null:
            return Json(nullptr);
        case Kind::Bool:
            return Json(boolean());
        case Kind::Integer: {
            const element value = simd_element::of(m_document, m_index);
            if (value.is_int64())
                return Json(value.get_int64().value_unsafe());
            return Json(value.get_uint64().value_unsafe());
        }
        case Kind::Fractional:
            return Json(number());
        case Kind::Text:
            return Json(std::string(text()));
        case Kind::Object: {
            Json result = Json::object();
            forEachMember([&](std::string_view key, const JsonNode& value) {
                result[std::string(key)] = value.toJson();
            });
            return result;
        }
        case Kind::List: {
            Json result = Json::array();
            forEachElement([&](const JsonNode& value) { result.push_back(value.toJson()); });
            return result;
        }
    }
    return Json(nullptr);
}
