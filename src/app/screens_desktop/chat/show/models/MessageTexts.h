#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/util/OrderedMap.h"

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

}  // namespace message_texts
