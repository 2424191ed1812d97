#pragma once

#include "core/infrastructure/firebase/models/Visitor.h"

// A visitor not yet stored arrived on a site.
struct VisitorCreatedEvent {
    fire::Visitor visitor;
};
