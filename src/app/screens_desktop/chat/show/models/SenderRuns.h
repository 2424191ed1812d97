#pragma once

#include <QList>
#include <QString>

#include "core/Export.h"

// Runs of one sender within a day of the message list: the first message of a run shows the
// sender's name and avatar (`showTitle`), the last one its time and read mark (`showInfo`).
// A "joined" note keeps the running sender, so the joining operator's first message shows
// its name; a following "joined" or "left" note ends a run.
namespace sender_runs {

struct Input {
    QString sender;
    bool joined = false;  // a message of type joined
    bool left = false;    // a message of type left
};

struct Flags {
    bool showTitle = false;
    bool showInfo = false;
    bool operator==(const Flags&) const = default;
};

// One day's messages, oldest first.
PARLORA_APP_EXPORT QList<Flags> compute(const QList<Input>& day);

}  // namespace sender_runs
