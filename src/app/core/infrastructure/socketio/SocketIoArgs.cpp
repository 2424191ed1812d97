/*
 * Reads a parsed frame's list, minus its leading elements, as call arguments. Each query walks the
 * shared frame anew, and a missing frame or a root that is not a list counts as no arguments.
 */
#include "core/infrastructure/socketio/SocketIoArgs.h"

#include <optional>

#include "core/util/records/ParsedJson.h"

namespace {

const Json kNull;

}  // namespace

SocketIoArgs::SocketIoArgs(std::shared_ptr<const ParsedJson> frame, std::size_t first)
    : m_frame(std::move(frame)), m_first(first) {}

std::size_t SocketIoArgs::size() const {
    if (!m_frame || !m_frame->root().isList())
        return 0;
    const std::size_t all = m_frame->root().size();
    // Both values are unsigned: an empty list with m_first = 1 has to give 0 here instead of
    // wrapping around to a huge count.
    return all > m_first ? all - m_first : 0;
}

JsonNode SocketIoArgs::at(std::size_t index) const {
    std::optional<JsonNode> found;
    if (m_frame && m_frame->root().isList()) {
        std::size_t position = 0;
        m_frame->root().forEachElement([&](const JsonNode& element) {
            // With m_first = 1, index 0 matches the list's position 1.
            if (position++ == m_first + index)
                found = element;
        });
    }
    return found.value_or(JsonNode(kNull));
}

Json SocketIoArgs::toJson() const {
    Json list = Json::array();
    if (m_frame && m_frame->root().isList()) {
        std::size_t position = 0;
        m_frame->root().forEachElement([&](const JsonNode& element) {
            if (position++ >= m_first)
                list.push_back(element.toJson());
        });
    }
    return list;
}
