#pragma once

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/Export.h"
#include "core/util/records/Json.h"
#include "core/util/records/JsonNode.h"

// A JSON text parsed for reading: the fast path for bulk server data (loads, snapshots, stream
// events, large answers, socket frames). The text goes through simdjson's DOM parser, some
// thirty times faster than parseJson and without a tree of its own allocations to free; the
// records read straight from it through JsonNode.
//
// It accepts exactly what parseJson accepts and reads the same: a text that simdjson refuses
// (malformed, nested deeper than it takes, or holding an integer beyond 64 bits, which
// parseJson keeps as a fraction) goes to parseJson, which either builds a tree that this holds
// instead or raises its own error.
//
// Moving keeps every JsonNode taken from it valid; destroying it ends them.
class PARLORA_APP_EXPORT ParsedJson {
public:
    // Readable bytes past a text that spare parse() a padded copy of it.
    static constexpr std::size_t kReadAhead = 64;

    // Raises what parseJson raises on a text it refuses. `readableAfter` is how many bytes past
    // the text may be read (none are changed): with enough of them the text is not copied.
    static ParsedJson parse(std::string_view text, std::size_t readableAfter = 0);
    // The same for a byte array, whose spare capacity counts as readable.
    static ParsedJson parseBytes(QByteArray text);

    // Drops the parser and the document memory kept for large texts (a few times the size of
    // the largest one read). The application's loop drops them once its turn ends (unless a
    // KeepWarm lives); a thread without that loop keeps them until this or its end.
    static void releaseSpareMemory();
    // Whether this thread holds that parser or document memory.
    static bool holdsSpareMemory();

    // Held by the code that runs a load for as long as the load lasts: while one lives, the
    // application's loop keeps the large parser and document from one turn to the next, so
    // that the load's large answers, which come in turns of their own, parse in memory already
    // at hand instead of paying the page faults of fresh memory each. When the last one goes,
    // they go at the end of that turn. Created and destroyed on the same thread.
    class PARLORA_APP_EXPORT KeepWarm {
    public:
        KeepWarm();
        ~KeepWarm();
        KeepWarm(const KeepWarm&) = delete;
        KeepWarm& operator=(const KeepWarm&) = delete;
    };

    // A tree that already exists, for callers that hold one.
    explicit ParsedJson(Json tree);
    ParsedJson(ParsedJson&&) noexcept;
    ParsedJson& operator=(ParsedJson&&) noexcept;
    ~ParsedJson();

    JsonNode root() const;
    // Whether simdjson took the text (false: parseJson's tree is held).
    bool isFast() const;

private:
    struct Content;
    explicit ParsedJson(std::unique_ptr<Content> content);

    std::unique_ptr<Content> m_content;
};
