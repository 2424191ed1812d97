#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <string_view>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/Visitor.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Json.h"
#include "core/util/records/JsonNode.h"

class TimeSource;

// How the chat server's change events apply to the records the live store holds.
namespace chat_server {

// The stored chat with the fields a "chat.updated" payload may change ("status", "operators",
// "lastMessage", "startedAt", "noAnswerRequired", "unreadCount", "visitorBlocked",
// "messagesCount") read from it by the chat's own field readers; every other field stays.
// Nothing when one of those fields has a value of the wrong kind: the whole event is then
// ignored.
PARLORA_APP_EXPORT std::optional<fire::FireChat> mergeChatUpdate(const fire::FireChat& stored,
                                                                 const JsonNode& payload,
                                                                 const TimeSource& time);
inline std::optional<fire::FireChat> mergeChatUpdate(const fire::FireChat& stored,
                                                     const Json& payload, const TimeSource& time) {
    return mergeChatUpdate(stored, JsonNode(payload), time);
}

// The chat with one user's typing entries set (`type` given) or removed (`type` absent).
PARLORA_APP_EXPORT fire::FireChat applyTyping(const fire::FireChat& chat, const QString& userKey,
                                              const std::optional<QString>& type,
                                              const QString& message);

// The stored visitor with every field that the payload holds read from it, the others kept.
// Throws RecordError when one of them cannot be read.
PARLORA_APP_EXPORT fire::Visitor mergeVisitorUpdate(const fire::Visitor& stored,
                                                    const JsonNode& payload,
                                                    const TimeSource& time);

// A map's values as texts: texts as they are, anything else in its JSON form. With `shared`,
// a key or value equal to one held there is that one's copy (and new ones are added): a load
// of thousands of such maps keeps one copy of the texts they all repeat.
PARLORA_APP_EXPORT OrderedMap<QString, QString> textValues(const JsonNode& map,
                                                           QSet<QString>* shared = nullptr);

// A value as text: a text as it is, a number in decimal, anything else in its JSON form.
PARLORA_APP_EXPORT QString asKeyText(const JsonNode& value);

// An object's member, or nothing (also when `object` is no object).
PARLORA_APP_EXPORT std::optional<JsonNode> member(const JsonNode& object, std::string_view key);

// A text member of an object; empty when there is none.
PARLORA_APP_EXPORT QString memberText(const JsonNode& object, std::string_view key);

// The chat server's map keys are texts; ours for widgets and quick replies are integers.
PARLORA_APP_EXPORT std::optional<qint64> integerKey(std::string_view key);
PARLORA_APP_EXPORT std::optional<qint64> integerKey(const std::optional<JsonNode>& value);

// The users serving a widget: the map's members whose value is true or false.
PARLORA_APP_EXPORT OrderedMap<QString, bool> userKeyMap(const JsonNode& map);

// Whether userKeyMap(map) would give `held`, in the same order, without reading it.
PARLORA_APP_EXPORT bool sameUserKeys(const OrderedMap<QString, bool>& held, const JsonNode& map);

}  // namespace chat_server
