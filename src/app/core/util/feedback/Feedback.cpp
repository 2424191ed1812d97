/*
 * Asks the registry afresh on each call, so nothing is cached here.
 */
#include "core/util/feedback/Feedback.h"

#include "core/registry/Registry.h"

Feedback* Feedback::instance() {
    return Registry::instance().find<Feedback>();
}
