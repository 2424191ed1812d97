#pragma once

#include <stdexcept>
#include <string>

#include "core/Export.h"

// A failed call of the realtime database or of its sign-in. The text names the method and the
// path only: never a query (which carries the credential) nor a token.
class PARLORA_APP_EXPORT DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        // No answer: the connection failed or timed out.
        Network,
        // An answer whose status says the call failed (see status()).
        Status,
        // A conditional write lost to another writer too many times.
        Conflict,
        // An answer that could not be read.
        Malformed,
        // Not signed in, or the sign-in was refused.
        Auth,
    };

    DatabaseError(Kind kind, int status, const std::string& what)
        : std::runtime_error(what), m_kind(kind), m_status(status) {}

    Kind kind() const { return m_kind; }
    // The HTTP status of the answer; 0 without one.
    int status() const { return m_status; }

private:
    Kind m_kind;
    int m_status;
};
