#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/util/records/JsonReader.h"

// One entry of a bulk answer read as a record. An entry that cannot be read is logged under
// `category` with its key and skipped, so that one bad record never costs the rest of a load.
// A key still in the answer's bytes becomes a text only for that log line.
template <class R, class Key, class Read>
std::optional<R> readOrSkip(const QLoggingCategory& (*category)(), const char* what, const Key& key,
                            Read read) {
    try {
        return read();
    } catch (const std::exception& error) {
        if constexpr (std::is_convertible_v<const Key&, std::string_view>)
            qCWarning(category).noquote()
                << what << "skipped:" << textOf(std::string_view(key)) << error.what();
        else
            qCWarning(category).noquote() << what << "skipped:" << key << error.what();
        return std::nullopt;
    }
}
