/*
 * Finds the edges of sender runs in one pass, carrying the running sender forward and looking one
 * message ahead.
 */
#include "screens_desktop/chat/show/models/SenderRuns.h"

namespace sender_runs {

QList<Flags> compute(const QList<Input>& day) {
    QList<Flags> flags(day.size());
    QString running;
    for (qsizetype i = 0; i < day.size(); ++i) {
        const Input& message = day[i];
        flags[i].showTitle = message.sender != running;
        if (!message.joined)
            running = message.sender;
        const bool last = i + 1 == day.size();
        // Senders A, A, B without notes give showInfo false, true, true.
        flags[i].showInfo =
            last || day[i + 1].sender != running || day[i + 1].joined || day[i + 1].left;
    }
    return flags;
}

}  // namespace sender_runs
