#include "core/util/records/JsonNode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/util/records/TextHash.h"

namespace {

// Up to this many members an object's keys are checked for repeats pairwise, on the stack;
// above it through a hash table.
constexpr std::size_t kScanLimit = 16;

}  // namespace

JsonNode::Kind JsonNode::treeKind() const {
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

bool JsonNode::treeBoolean() const {
    return m_tree->get<bool>();
}

std::optional<std::int64_t> JsonNode::treeInteger() const {
    constexpr auto kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (m_tree->is_number_unsigned()) {
        const auto value = m_tree->get<std::uint64_t>();
        return value > kMax ? std::nullopt : std::optional<std::int64_t>(std::int64_t(value));
    }
    return m_tree->get<std::int64_t>();
}

double JsonNode::treeNumber() const {
    return m_tree->get<double>();
}

std::string_view JsonNode::treeText() const {
    return m_tree->get_ref<const std::string&>();
}

std::size_t JsonNode::size() const {
    if (m_tree)
        return m_tree->size();
    // The count saturates at 2^24 - 1; count the rest by walking.
    const auto counted = std::size_t((word() >> 32) & 0xFFFFFF);
    if (counted < 0xFFFFFF)
        return counted;
    std::size_t walked = 0;
    if (type() == '{')
        walkMembers([&](const JsonNode&, const JsonNode&) { ++walked; });
    else
        forEachElement([&](const JsonNode&) { ++walked; });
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
    walkMembers([&](const JsonNode& name, const JsonNode& value) {
        if (sameKey(name.text(), key))
            last = value;
    });
    return last;
}

bool JsonNode::hasRepeatedKeys() const {
    // The member count comes from the tape (size()): a large map is not walked once more only
    // to be counted, a walk whose every key is a cache miss in a large document.
    const std::size_t count = size();
    bool repeated = false;
    if (count <= kScanLimit) {
        std::array<std::string_view, kScanLimit> few;
        std::size_t seen = 0;
        walkMembers([&](const JsonNode& name, const JsonNode&) {
            const std::string_view key = name.text();
            for (std::size_t i = 0; i < seen && !repeated; ++i) repeated = sameKey(few[i], key);
            few[seen++] = key;
        });
        return repeated;
    }
    // A large map (thousands of chats or users): an open-addressing table of the keys' places
    // on the tape, one allocation for the whole object.
    const std::size_t slots = std::bit_ceil(count * 2);
    std::vector<std::uint32_t> table(slots, 0);  // a key's place on the tape + 1; 0 is free
    walkMembers([&](const JsonNode& name, const JsonNode&) {
        if (repeated)
            return;
        const std::string_view key = name.text();
        std::size_t slot = textHash(key) & (slots - 1);
        for (; table[slot] != 0; slot = (slot + 1) & (slots - 1)) {
            if (sameKey(JsonNode(m_tape, m_strings, table[slot] - 1).text(), key)) {
                repeated = true;
                return;
            }
        }
        table[slot] = std::uint32_t(name.m_index + 1);
    });
    return repeated;
}

void JsonNode::visitMembers(void (*call)(void*, std::string_view, const JsonNode&), void* visit,
                            bool once) const {
    if (m_tree) {
        for (const auto& [key, value] : m_tree->items()) call(visit, key, JsonNode(value));
        return;
    }
    if (!once) {
        walkMembers(
            [&](const JsonNode& key, const JsonNode& value) { call(visit, key.text(), value); });
        return;
    }
    // Rare: a repeated key keeps its first place and takes its last value, as parseJson does.
    std::vector<std::pair<std::string_view, JsonNode>> members;
    std::unordered_map<std::string_view, std::size_t> places;
    walkMembers([&](const JsonNode& key, const JsonNode& value) {
        const auto [place, added] = places.emplace(key.text(), members.size());
        if (added)
            members.emplace_back(key.text(), value);
        else
            members[place->second].second = value;
    });
    for (const auto& [key, value] : members) call(visit, key, value);
}

void JsonNode::visitElements(void (*call)(void*, const JsonNode&), void* visit) const {
    for (const Json& value : *m_tree) call(visit, JsonNode(value));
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
            // As parseJson keeps them: an integer without a sign is unsigned.
            if (type() == 'u')
                return Json(following<std::uint64_t>());
            const auto value = following<std::int64_t>();
            return value >= 0 ? Json(std::uint64_t(value)) : Json(value);
        }
        case Kind::Fractional:
            return Json(number());
        case Kind::Text:
            return Json(std::string(text()));
        case Kind::Object: {
            Json result = Json::object();
            // Appended without the ordered map's search for the key, which is linear per key:
            // forEachMember gives each key once.
            auto& members =
                static_cast<Json::object_t::Container&>(result.get_ref<Json::object_t&>());
            members.reserve(std::min<std::size_t>((word() >> 32) & 0xFFFFFF, 1 << 16));
            forEachMember([&](std::string_view key, const JsonNode& value) {
                members.emplace_back(std::string(key), value.toJson());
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
