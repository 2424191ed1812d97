/*
 * Holds the children of one location as JSON trees and works out what each write changed. put and
 * patch apply a write to a copy of the affected child with setAt, then settle compares it with the
 * old one, updates m_children and records the change. A put at the location itself replaces
 * everything and is compared child by child. Nulls and empty objects count as absent throughout,
 * so writing null is how something is deleted.
 */
#include "core/infrastructure/firebase/client/SubtreeCache.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>

#include "core/infrastructure/firebase/client/DatabasePath.h"

namespace {

// Reads a key as a 32-bit integer or gives nothing. The longest candidate, "-2147483648", has 11
// characters; "2147483648" passes the length test but fails the range test and stays a text.
std::optional<qint64> childKeyAsInteger(const std::string& key) {
    if (key.empty() || key.size() > 11)
        return std::nullopt;
    // "01" or "-0" are texts to the database, not numbers.
    const bool negative = key.front() == '-';
    const std::string_view digits = std::string_view(key).substr(negative ? 1 : 0);
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') ||
        (negative && digits == "0"))
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error != std::errc() || end != key.data() + key.size() ||
        value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

bool isEmptyValue(const Json& value) {
    return value.is_null() || (value.is_object() && value.empty());
}

// Objects without nulls or empty objects inside, as the database stores them.
void prune(Json& value) {
    if (!value.is_object())
        return;
    for (auto it = value.begin(); it != value.end();) {
        // Inner values are pruned first, so emptiness moves outwards: in {"a":{"b":null}} the null
        // goes, then the empty "a", leaving an empty object.
        prune(*it);
        if (isEmptyValue(*it))
            it = value.erase(it);
        else
            ++it;
    }
}

}  // namespace

// Integer keys come first, by value, and the others follow by their text: "2", "10", "a". Since
// "02" is not an integer, two different keys never compare as equal.
bool ChildKeyLess::operator()(const std::string& a, const std::string& b) const {
    const auto x = childKeyAsInteger(a);
    const auto y = childKeyAsInteger(b);
    if (x && y)
        return *x < *y;
    if (x || y)
        return x.has_value();
    return a < b;
}

void SubtreeCache::clear() {
    m_children.clear();
    m_hasSnapshot = false;
}

Json SubtreeCache::value() const {
    if (m_children.empty())
        return nullptr;
    Json out = Json::object();
    for (const auto& [key, child] : m_children) out[key] = child;
    return out;
}

void SubtreeCache::setAt(Json& node, const std::vector<std::string>& path, std::size_t depth,
                         Json value) {
    // The recursion has reached the target, which is replaced as a whole and not merged.
    if (depth == path.size()) {
        prune(value);
        node = std::move(value);
        return;
    }
    // A plain value on the way gives way to an object when something is written below it: 1
    // written at "y" below 5 gives {"y":1}. A deletion there has nothing to remove and leaves the
    // 5.
    if (!node.is_object()) {
        if (isEmptyValue(value))
            return;
        node = Json::object();
    }
    const std::string& key = path[depth];
    auto it = node.find(key);
    if (it == node.end()) {
        if (isEmptyValue(value))
            return;
        it = node.emplace(key, nullptr).first;
    }
    setAt(*it, path, depth + 1, std::move(value));
    // On the way back up, parents left empty by a deletion are removed as well, level by level.
    if (isEmptyValue(*it))
        node.erase(key);
}

void SubtreeCache::settle(const std::string& key, Json before, Json after,
                          const std::optional<std::vector<std::string>>& members,
                          std::vector<ChildChange>& changes) {
    const bool had = !isEmptyValue(before);
    const bool has = !isEmptyValue(after);
    if (!has) {
        if (had) {
            m_children.erase(key);
            changes.push_back({ChildChange::Kind::Removed, key, std::move(before), std::nullopt});
        }
        return;
    }
    // A write that repeats the held value produces no change, so listeners hear nothing.
    if (had && before == after)
        return;
    // Filled only for a child that already existed and whose writes all went to its members; it
    // then holds those members with their new values. Otherwise the change carries the whole child
    // alone.
    std::optional<Json> changed;
    if (had && members && after.is_object()) {
        changed = Json::object();
        for (const std::string& member : *members) {
            const auto value = after.find(member);
            if (value == after.end()) {
                // A member went: only the whole child says what its absence means.
                changed.reset();
                break;
            }
            (*changed)[member] = *value;
        }
    }
    m_children.insert_or_assign(key, after);
    changes.push_back({had ? ChildChange::Kind::Changed : ChildChange::Kind::Added, key,
                       std::move(after), std::move(changed)});
}

namespace {

// Notes the child member that a write at `path` (from the location) sets: none, and nothing
// from then on, when the write sets the child itself.
void noteMember(std::optional<std::vector<std::string>>& members,
                const std::vector<std::string>& path) {
    if (!members)
        return;
    // With "c1/name/first" the member noted is "name"; with "c1" alone the whole child was
    // written, so the list is given up and later writes cannot revive it.
    if (path.size() < 2) {
        members.reset();
        return;
    }
    if (std::find(members->begin(), members->end(), path[1]) == members->end())
        members->push_back(path[1]);
}

}  // namespace

std::vector<ChildChange> SubtreeCache::put(const std::vector<std::string>& path, Json data) {
    std::vector<ChildChange> changes;
    if (path.empty()) {
        // Set for null data too, so a stream on an empty location can still prime its listeners.
        // Writes below the location do not set it.
        m_hasSnapshot = true;
        Children next;
        if (data.is_object()) {
            for (auto& [key, value] : data.items()) {
                prune(value);
                if (!isEmptyValue(value))
                    next.insert_or_assign(key, std::move(value));
            }
        }
        // Removals are reported before additions and changes. Moving the old values out is fine
        // here, because only children missing from `next` are moved and the whole map is replaced
        // below.
        for (auto& [key, value] : m_children)
            if (!next.contains(key))
                changes.push_back(
                    {ChildChange::Kind::Removed, key, std::move(value), std::nullopt});
        for (const auto& [key, value] : next) {
            const auto old = m_children.find(key);
            if (old == m_children.end())
                changes.push_back({ChildChange::Kind::Added, key, value, std::nullopt});
            else if (!(old->second == value))
                changes.push_back({ChildChange::Kind::Changed, key, value, std::nullopt});
        }
        m_children = std::move(next);
        return changes;
    }
    const std::string& key = path.front();
    const auto held = m_children.find(key);
    Json before = held == m_children.end() ? Json() : held->second;
    Json after = before;
    // Depth 1, because `after` is already the child named by the first key; a path of one key
    // therefore replaces it entirely.
    setAt(after, path, 1, std::move(data));
    std::optional<std::vector<std::string>> members{std::in_place};
    noteMember(members, path);
    settle(key, std::move(before), std::move(after), members, changes);
    return changes;
}

// Keys of a patch may be paths themselves. At the location, {"c1/a":1,"c1/b":2} touches only "c1"
// and yields one change, with the members a and b if "c1" existed before. Data that is not an
// object changes nothing.
std::vector<ChildChange> SubtreeCache::patch(const std::vector<std::string>& path,
                                             const Json& data) {
    if (!data.is_object())
        return {};
    // Every touched child is changed as a whole and reported once, in the patch's order.
    struct Touched {
        Json before;
        Json after;
        std::optional<std::vector<std::string>> members{std::in_place};
    };
    std::vector<std::string> order;
    std::unordered_map<std::string, Touched> touched;
    for (const auto& [relative, value] : data.items()) {
        std::vector<std::string> full = path;
        for (auto& key : database_path::segments(relative)) full.push_back(std::move(key));
        if (full.empty()) {
            // A patch of the location itself with an empty key: nothing to address.
            continue;
        }
        const std::string& key = full.front();
        auto it = touched.find(key);
        if (it == touched.end()) {
            const auto held = m_children.find(key);
            Json before = held == m_children.end() ? Json() : held->second;
            // `before` keeps the state from ahead of the patch while `after` collects its writes,
            // so settle compares the two ends and listeners never see a half-applied patch.
            it = touched.emplace(key, Touched{before, before}).first;
            order.push_back(key);
        }
        setAt(it->second.after, full, 1, value);
        noteMember(it->second.members, full);
    }
    std::vector<ChildChange> changes;
    for (const auto& key : order) {
        Touched& child = touched.at(key);
        settle(key, std::move(child.before), std::move(child.after), child.members, changes);
    }
    return changes;
}
