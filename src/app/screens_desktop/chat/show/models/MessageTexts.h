#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/util/OrderedMap.h"

struct DateContext;

// Texts the message list words itself.
namespace message_texts {

// "1.5 Mb" above 1024 kilobytes, else "1.5 Kb" (one decimal); the empty text for a negative size.
PARLORA_APP_EXPORT QString fileSize(qint64 bytes);

// The typing line: one text per user in the chat's `userActivity` other than the operator, in
// the map's order. `activityText` gives the translated words for "typing", "sending_file" and
// "sending_image"; `nameOf` a user's display name.
struct TypingInput {
    std::optional<OrderedMap<QString, QString>> userActivity;
    std::optional<OrderedMap<QString, QString>> userText;
    QString ownKey;
    std::function<QString(const QString& key)> nameOf;
    std::function<QString(const QString& localeKey)> translate;
};
PARLORA_APP_EXPORT QStringList typingLines(const TypingInput& input);

// The date pill of a day ("yyyy-MM-dd"): today, yesterday and tomorrow in words, "d MMMM" in
// the current year and "d MMMM yyyyг" before it, in every language; a key that is not a date
// stays as it is.
PARLORA_APP_EXPORT QString dayPill(const QString& dayKey, const DateContext& context);

}  // namespace message_texts
