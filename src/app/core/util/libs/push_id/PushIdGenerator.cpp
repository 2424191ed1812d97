#include "core/util/libs/push_id/PushIdGenerator.h"

#include <QRandomGenerator>

#include <algorithm>

#include "core/time/TimeSource.h"

PushIdGenerator::PushIdGenerator(TimeSource& time, RandomSource random)
    : m_time(time), m_random(std::move(random)) {}

QString PushIdGenerator::next() {
    // A clock that steps back (a time correction) must not make a key that sorts before the
    // previous one: the previous time is kept and the random part counted up instead.
    qint64 now = std::max(m_time.nowMs(), m_lastTime);
    if (m_hasPrevious && now == m_lastTime) {
        // Counting past the top of the random part would wrap to a smaller key; the key moves
        // on to the next millisecond with fresh digits instead.
        if (!incrementRandomDigits()) {
            ++now;
            drawRandomDigits();
        }
    } else {
        drawRandomDigits();
    }
    m_lastTime = now;
    m_hasPrevious = true;

    QString key(8 + kRandomDigits, QChar());
    qint64 rest = now;
    for (int i = 7; i >= 0; --i) {
        key[i] = QLatin1Char(kAlphabet[rest % 64]);
        rest /= 64;
    }
    for (int i = 0; i < kRandomDigits; ++i) key[8 + i] = QLatin1Char(kAlphabet[m_lastDigits[i]]);
    return key;
}

void PushIdGenerator::drawRandomDigits() {
    for (auto& digit : m_lastDigits) digit = static_cast<int>(m_random() % 64);
}

bool PushIdGenerator::incrementRandomDigits() {
    for (int i = kRandomDigits - 1; i >= 0; --i) {
        if (m_lastDigits[i] < 63) {
            ++m_lastDigits[i];
            return true;
        }
        m_lastDigits[i] = 0;
    }
    return false;
}

QString generatePushId() {
    static PushIdGenerator generator(TimeSource::system(),
                                     [] { return QRandomGenerator::system()->generate(); });
    return generator.next();
}
