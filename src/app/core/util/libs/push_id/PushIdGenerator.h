#pragma once

#include <QString>

#include <array>
#include <functional>

#include "core/Export.h"

class TimeSource;

// Makes the 20-character keys under which the client writes new messages: 8 base-64 digits of
// the time in milliseconds, then 12 random base-64 digits. Keys compare as byte strings in the
// order they were made, also within one millisecond, where the random digits of the previous
// key are counted up by one instead of drawn anew.
class PARLORA_APP_EXPORT PushIdGenerator final {
public:
    // Uniformly random 32-bit values; the application's source is the operating system's
    // cryptographically secure generator.
    using RandomSource = std::function<quint32()>;

    static constexpr char kAlphabet[] =
        "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

    PushIdGenerator(TimeSource& time, RandomSource random);

    QString next();

private:
    static constexpr int kRandomDigits = 12;

    void drawRandomDigits();
    // Counts the random digits up by one; false when they were all at the top already.
    bool incrementRandomDigits();

    TimeSource& m_time;
    RandomSource m_random;
    qint64 m_lastTime = 0;
    bool m_hasPrevious = false;
    std::array<int, kRandomDigits> m_lastDigits{};
};

// The next message key from the application's one generator (made at first use, on the
// system clock and the secure random source). UI thread only.
PARLORA_APP_EXPORT QString generatePushId();
