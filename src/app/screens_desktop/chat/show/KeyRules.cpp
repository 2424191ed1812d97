/*
 * Maps one key event to an outcome by checks in a fixed order: releases, then the open panel, then
 * paste, then the send mode.
 */
#include "screens_desktop/chat/show/KeyRules.h"

namespace key_rules {

Outcome decide(const KeyInput& input, const QString& sendType, bool fastMessagesShown) {
    if (!input.down)
        return Outcome::PassOn;
    // Comes before the send mode, so Enter picks a reply here even with Ctrl or Shift held.
    if (fastMessagesShown) {
        if (input.key == Key::Enter)
            return Outcome::PickFastMessage;
        if (input.key == Key::Up || input.key == Key::Down)
            return Outcome::Consume;
    }
    if (input.key != Key::Enter) {
        if (input.key == Key::V && (input.control || input.meta))
            return Outcome::Paste;
        return Outcome::PassOn;
    }
    if (sendType == u"ctrl_enter")
        return input.control ? Outcome::Send : Outcome::InsertLineBreak;
    return input.shift ? Outcome::InsertLineBreak : Outcome::Send;
}

}  // namespace key_rules
