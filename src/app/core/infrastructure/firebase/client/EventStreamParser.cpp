/*
 * Assembles server-sent events from bytes that may break off anywhere. feed cuts the input into
 * lines and keeps an unfinished one in m_buffer for the next call, while line gathers fields in
 * m_current until a blank line completes the event.
 */
#include "core/infrastructure/firebase/client/EventStreamParser.h"

#include <stdexcept>

std::vector<StreamEvent> EventStreamParser::feed(const QByteArray& bytes) {
    std::vector<StreamEvent> out;
    qsizetype from = 0;
    // A CR LF split across two pieces: the LF belongs to the line already ended.
    if (m_skipLineFeed && !bytes.isEmpty() && bytes.front() == '\n')
        from = 1;
    m_skipLineFeed = false;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        m_buffer.append(bytes.constData() + from, i - from);
        line(m_buffer, out);
        m_buffer.clear();
        if (c == '\r') {
            if (i + 1 < bytes.size()) {
                if (bytes.at(i + 1) == '\n')
                    ++i;
            } else {
                // A CR as the last byte already ended the line. If the next piece begins with LF,
                // taking it as a line of its own would look like a blank line and end the event
                // too early.
                m_skipLineFeed = true;
            }
        }
        from = i + 1;
    }
    m_buffer.append(bytes.constData() + from, bytes.size() - from);
    if (m_buffer.size() > kMaxBufferedBytes)
        throw std::runtime_error("event stream line too long");
    return out;
}

void EventStreamParser::reset() {
    m_buffer.clear();
    m_skipLineFeed = false;
    m_current = {};
    m_hasData = false;
}

void EventStreamParser::line(const QByteArray& text, std::vector<StreamEvent>& out) {
    if (text.isEmpty()) {
        // Repeated blank lines with nothing gathered yield no event.
        if (m_hasData || !m_current.event.isEmpty())
            out.push_back(std::move(m_current));
        m_current = {};
        m_hasData = false;
        return;
    }
    if (text.front() == ':')
        return;
    const qsizetype colon = text.indexOf(':');
    const QByteArray field = colon < 0 ? text : text.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : text.mid(colon + 1);
    if (value.startsWith(' '))
        value.remove(0, 1);
    if (field == "event") {
        m_current.event = value;
    } else if (field == "data") {
        // Tested by flag and not by length, so an empty first data line still counts: "data:"
        // followed by "data: x" gives a line feed and then "x".
        if (m_hasData)
            m_current.data.append('\n');
        m_current.data.append(value);
        m_hasData = true;
    }
}
