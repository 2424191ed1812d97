#pragma once

#include "core/infrastructure/firebase/models/Visitor.h"

// A visitor was stored (replaced or added).
struct VisitorUpdatedEvent {
    fire::Visitor visitor;
};
