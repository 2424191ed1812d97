#pragma once

#include <functional>

#include "core/Export.h"

// Delays between reconnection attempts: doubling from `minMs` up to `maxMs`, each spread by up
// to ±`jitter` of itself so that many clients dropped at once do not return in step.
class PARLORA_APP_EXPORT ReconnectBackoff final {
public:
    // `random` yields values in [0, 1); the default draws from the system generator.
    explicit ReconnectBackoff(int minMs = 1000, int maxMs = 5000, double jitter = 0.5,
                              std::function<double()> random = {});

    // The delay before the next attempt; each call counts one attempt.
    int next();
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    int m_minMs;
    int m_maxMs;
    double m_jitter;
    std::function<double()> m_random;
    int m_attempts = 0;
};
