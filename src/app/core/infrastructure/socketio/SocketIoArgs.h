#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/Export.h"
#include "core/util/records/Json.h"
#include "core/util/records/JsonNode.h"

class ParsedJson;

// The arguments of a received event or acknowledgement, read straight from the parsed frame.
// Copies share the frame, which lives as long as the last of them.
class PARLORA_APP_EXPORT SocketIoArgs {
public:
    SocketIoArgs() = default;  // none
    // The elements of `frame`'s list from `first` on (1 for an event: its name comes first).
    SocketIoArgs(std::shared_ptr<const ParsedJson> frame, std::size_t first);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The argument at `index`; null when there is none.
    JsonNode at(std::size_t index) const;
    JsonNode front() const { return at(0); }

    // The arguments as a list of their own.
    Json toJson() const;
    std::string dump() const { return toJson().dump(); }

private:
    std::shared_ptr<const ParsedJson> m_frame;
    std::size_t m_first = 0;
};
