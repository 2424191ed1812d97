#pragma once

#include <QPointer>

#include "core/Export.h"

class DatabaseClient;

// An attached listener. Cancelling (or destroying the handle) detaches it: no callback of it
// runs afterwards. Cancelling twice, or after the client has gone, is harmless.
class PARLORA_APP_EXPORT ListenerRegistration final {
public:
    ListenerRegistration() = default;
    ListenerRegistration(DatabaseClient* client, quint64 id);
    ListenerRegistration(ListenerRegistration&& other) noexcept;
    ListenerRegistration& operator=(ListenerRegistration&& other) noexcept;
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;
    ~ListenerRegistration();

    void cancel();
    bool isActive() const { return m_id != 0 && m_client; }

private:
    QPointer<DatabaseClient> m_client;
    quint64 m_id = 0;
};
