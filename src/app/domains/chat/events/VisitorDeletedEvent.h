#pragma once

#include <QString>

// A stored visitor left; `apiVisitorId` is its store key.
struct VisitorDeletedEvent {
    QString apiVisitorId;
};
