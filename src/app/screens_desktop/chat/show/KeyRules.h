#pragma once

#include <QString>

#include "core/Export.h"

// What the composer's input does with a key: the send mode's Enter rule, paste through our
// own paste, and the quick-replies panel's keys. One pure decision, so every case is a row of
// a table in the tests.
namespace key_rules {

enum class Key { Enter, Up, Down, V, Other };

struct KeyInput {
    Key key = Key::Other;
    bool down = true;  // a key-down (or its auto-repeat), not a release
    bool shift = false;
    bool control = false;
    bool alt = false;   // Option
    bool meta = false;  // Command / Super
};

enum class Outcome {
    PassOn,           // the input and its shortcuts see the key as usual
    InsertLineBreak,  // consumed; a "\n" goes in at the cursor (never U+2028)
    Send,             // consumed; the send action runs
    PickFastMessage,  // consumed; the highlighted quick reply goes into the input
    Consume,          // consumed; nothing happens (arrows move the panel's highlight instead)
    Paste,            // consumed; our own paste runs (files become attachments)
};

// `sendType` is "enter" or "ctrl_enter".
PARLORA_APP_EXPORT Outcome decide(const KeyInput& input, const QString& sendType,
                                  bool fastMessagesShown);

}  // namespace key_rules
