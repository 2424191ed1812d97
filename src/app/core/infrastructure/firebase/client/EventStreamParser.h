#pragma once

#include <QByteArray>

#include <vector>

#include "core/Export.h"

// One event of a server-sent-event stream.
struct StreamEvent {
    QByteArray event;
    QByteArray data;
};

// Splits the bytes of a text/event-stream answer into events as they arrive, in pieces of
// any size: "event:" and "data:" fields (several data lines joined by a line feed), comment
// lines ignored, an event dispatched at the blank line that ends it. Lines may end in CR LF,
// LF or CR.
class PARLORA_APP_EXPORT EventStreamParser final {
public:
    // The events completed by `bytes`.
    std::vector<StreamEvent> feed(const QByteArray& bytes);
    // Forgets a half-received event (a new connection starts afresh).
    void reset();

    // A line longer than this fails the stream: nothing the database sends comes close, and a
    // peer that never ends its line must not fill the memory.
    static constexpr qsizetype kMaxBufferedBytes = 256 * 1024 * 1024;

private:
    void line(const QByteArray& text, std::vector<StreamEvent>& out);

    QByteArray m_buffer;
    bool m_skipLineFeed = false;
    StreamEvent m_current;
    bool m_hasData = false;
};
