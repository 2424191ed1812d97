#pragma once

#include <QString>

// A chat was removed from the live store (or, `fromHistory`, from a history store).
struct ChatDeletedEvent {
    QString chatKey;
    bool fromHistory = false;
};
