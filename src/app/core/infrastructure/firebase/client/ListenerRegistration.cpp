/*
 * Ties a listener's lifetime to a movable handle: the id is passed on or given up exactly once,
 * and an id of 0 means there is nothing to detach.
 */
#include "core/infrastructure/firebase/client/ListenerRegistration.h"

#include "core/infrastructure/firebase/client/DatabaseClient.h"

ListenerRegistration::ListenerRegistration(DatabaseClient* client, quint64 id)
    : m_client(client), m_id(id) {}

ListenerRegistration::ListenerRegistration(ListenerRegistration&& other) noexcept
    : m_client(std::move(other.m_client)), m_id(std::exchange(other.m_id, 0)) {}

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& other) noexcept {
    if (this != &other) {
        cancel();
        m_client = std::move(other.m_client);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ListenerRegistration::~ListenerRegistration() {
    cancel();
}

void ListenerRegistration::cancel() {
    // The id is cleared before unlisten runs, so a nested or repeated cancel finds 0 and does
    // nothing.
    const quint64 id = std::exchange(m_id, 0);
    if (id && m_client)
        m_client->unlisten(id);
    m_client = nullptr;
}
