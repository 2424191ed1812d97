#pragma once

#include <stdexcept>
#include <string>

#include "core/Export.h"

// Why a request to the socket failed: it was made while no connection was up, the link went
// down before the acknowledgement came, no acknowledgement came within the answer deadline, or
// the client was closed meanwhile.
class PARLORA_APP_EXPORT SocketIoError : public std::runtime_error {
public:
    enum class Kind { NotConnected, LinkLost, NoAnswer, Closed };

    SocketIoError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
