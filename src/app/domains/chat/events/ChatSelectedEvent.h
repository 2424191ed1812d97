#pragma once

#include <QString>

// The chat list selected another chat.
struct ChatSelectedEvent {
    QString chatKey;
};
