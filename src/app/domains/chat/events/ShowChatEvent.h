#pragma once

#include <QString>

// Something outside the chat list asks to open a chat there; with `connectOperator` the opened
// conversation asks the operator to join it.
struct ShowChatEvent {
    QString chatKey;
    bool connectOperator = false;
};
