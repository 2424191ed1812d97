#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "core/Export.h"

// Locations in the realtime database: texts of keys joined by "/", without a leading or
// trailing slash; the empty text is the root.
namespace database_path {

// `path` with empty segments (doubled, leading or trailing slashes) dropped.
PARLORA_APP_EXPORT QString normalize(const QString& path);
// `child` (itself a path of one or more keys) below `parent`.
PARLORA_APP_EXPORT QString child(const QString& parent, const QString& child);
// The last key of `path`; empty for the root.
PARLORA_APP_EXPORT QString lastKey(const QString& path);
// The keys of a path as the stream protocol sends it ("/a/b", "/" for the root).
PARLORA_APP_EXPORT std::vector<std::string> segments(const std::string& path);
// The path of the REST resource: "/" + each key percent-encoded + ".json".
PARLORA_APP_EXPORT QString resource(const QString& path);

}  // namespace database_path
