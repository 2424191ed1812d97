#pragma once

#include <QString>

#include "core/Export.h"

// The outcome of a call to the REST API or the chat server.
enum class Status {
    Success,
    Error,
    // HTTP 422 read as an EntityErrorResponse, only by the calls that read it.
    EntityError,
    // No answer at all: a time-out, a refused connection, a rejected certificate.
    ConnectivityError,
};

// "Status." followed by the value's name.
PARLORA_APP_EXPORT QString toString(Status status);
