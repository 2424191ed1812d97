/*
 * Keeps objects in a map keyed by type and tag, and runs their optional hooks as they enter and
 * leave. insert() takes ownership through the QObject parent, while erase(), removeTagged() and
 * clear() take entries out of the map before handing the objects to close(). The rising order
 * number lets group removals close the newest first.
 */
#include "core/registry/Registry.h"

#include <algorithm>
#include <vector>

#include "core/registry/RegistryHooks.h"

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

void Registry::insert(std::type_index type, const QString& tag, QObject* object, bool permanent) {
    object->setParent(this);
    m_entries[{type, tag}] = Entry{object, permanent, m_nextOrder++};
    // The hook runs after the entry is stored, so onInit() can already find its own object.
    if (auto* hooks = dynamic_cast<RegistryHooks*>(object))
        hooks->onInit();
}

QObject* Registry::lookup(std::type_index type, const QString& tag) const {
    const auto it = m_entries.find({type, tag});
    // The QPointer turns null if the object was destroyed elsewhere, so such an entry reads as not
    // held and put() can replace it.
    return it == m_entries.end() ? nullptr : it->second.object.data();
}

bool Registry::erase(std::type_index type, const QString& tag, bool force) {
    const auto it = m_entries.find({type, tag});
    if (it == m_entries.end() || (it->second.permanent && !force))
        return false;
    QPointer<QObject> object = it->second.object;
    m_entries.erase(it);
    close(object);
    return true;
}

int Registry::removeTagged(const QString& tag, bool force) {
    // The untagged entries are the application's singletons, never a group of their own.
    if (tag.isEmpty())
        return 0;
    // Entries are collected first and closed after the loop, so a hook that changes the registry
    // cannot disturb this iteration.
    std::vector<Entry> removed;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->first.second == tag && (force || !it->second.permanent)) {
            removed.push_back(it->second);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Last registered goes first, as in clear().
    std::sort(removed.begin(), removed.end(),
              [](const Entry& a, const Entry& b) { return a.order > b.order; });
    for (auto& entry : removed) close(entry.object);
    return static_cast<int>(removed.size());
}

void Registry::clear() {
    std::vector<Entry> entries;
    for (auto& [key, entry] : m_entries) entries.push_back(entry);
    m_entries.clear();
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.order > b.order; });
    for (auto& entry : entries) close(entry.object);
}

void Registry::close(QObject* object) {
    // Null means the object is already destroyed, possibly by an earlier hook of the same batch.
    if (!object)
        return;
    if (auto* hooks = dynamic_cast<RegistryHooks*>(object))
        hooks->onClose();
    object->deleteLater();
}
