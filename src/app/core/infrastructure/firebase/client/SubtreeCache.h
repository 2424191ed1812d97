#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Export.h"
#include "core/util/records/Json.h"

// The database's order of child keys: keys that read as 32-bit integers first, by value, then
// all others as byte strings (push keys thus in the order they were made).
struct PARLORA_APP_EXPORT ChildKeyLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// A change of one top-level child of a listened location.
struct ChildChange {
    enum class Kind { Added, Changed, Removed };
    Kind kind;
    std::string key;
    // The child's new value; for a removal, the value it had.
    Json value;
    // For a change that set members of the child without replacing it or removing any of its
    // members: those members with their new values, so that a reader holding the child's record
    // can take just them. Absent for every other change.
    std::optional<Json> members;
};

// The cached copy of a listened location, kept up to date from the stream's "put" and "patch"
// events and diffed per top-level child, so that a listener hears of each child's additions,
// changes and removals exactly once: also when a reconnection sends the whole location again.
class PARLORA_APP_EXPORT SubtreeCache final {
public:
    using Children = std::map<std::string, Json, ChildKeyLess>;

    // Applies "put" of `data` at `path` (keys below the location; empty for the location).
    // Returns the changed children: removals first, then additions and changes in key order.
    std::vector<ChildChange> put(const std::vector<std::string>& path, Json data);
    // Applies "patch": every key of `data` (itself a path of one or more keys) below `path` is
    // set to its value, null removing it.
    std::vector<ChildChange> patch(const std::vector<std::string>& path, const Json& data);

    // Whether a first value of the location has arrived.
    bool hasSnapshot() const { return m_hasSnapshot; }
    const Children& children() const { return m_children; }
    void clear();

    // The location's value as a whole (null when it has no children).
    Json value() const;

private:
    // Sets `value` at `path` (from `depth` on) inside `node`, pruning what becomes empty.
    static void setAt(Json& node, const std::vector<std::string>& path, std::size_t depth,
                      Json value);
    // The change from `before` to the child's value now, if any; stores the new value.
    // `members`: the child's members the event set, or nothing when it set the child itself.
    void settle(const std::string& key, Json before, Json after,
                const std::optional<std::vector<std::string>>& members,
                std::vector<ChildChange>& changes);

    Children m_children;
    bool m_hasSnapshot = false;
};
