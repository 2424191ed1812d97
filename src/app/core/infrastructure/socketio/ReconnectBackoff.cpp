#include "core/infrastructure/socketio/ReconnectBackoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

ReconnectBackoff::ReconnectBackoff(int minMs, int maxMs, double jitter,
                                   std::function<double()> random)
    : m_minMs(minMs), m_maxMs(maxMs), m_jitter(jitter), m_random(std::move(random)) {
    if (!m_random)
        m_random = [] {
            return QRandomGenerator::global()->generateDouble();
        };
}

int ReconnectBackoff::next() {
    // Capped exponent: past 2^30 the cap has long been reached and the double stays finite.
    const double base =
        std::min<double>(m_maxMs, m_minMs * std::pow(2.0, std::min(m_attempts, 30)));
    ++m_attempts;
    const double spread = base * m_jitter * (2.0 * m_random() - 1.0);
    return static_cast<int>(std::clamp(base + spread, 0.0, static_cast<double>(m_maxMs)));
}
