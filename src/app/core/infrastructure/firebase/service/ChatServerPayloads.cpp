/*
 * Turns the chat server's JSON payloads into new chat and visitor records, and into the plain maps
 * and keys that the service's loads work with. The functions keep no state between calls, and the
 * merges return a new record and leave the stored one as it was. A value of the wrong shape mostly
 * gives an empty result, but a visitor merge lets RecordError through to its caller.
 */
#include "core/infrastructure/firebase/service/ChatServerPayloads.h"

#include <array>

#include "core/util/records/JsonReader.h"
#include "core/util/records/RecordError.h"

namespace chat_server {

namespace {

// The fields that "chat.updated" may change; everything else of the stored chat is kept.
constexpr std::array<std::string_view, 8> kMergedChatFields{
    "status",           "operators",   "lastMessage",    "startedAt",
    "noAnswerRequired", "unreadCount", "visitorBlocked", "messagesCount"};

}  // namespace

std::optional<fire::FireChat> mergeChatUpdate(const fire::FireChat& stored, const JsonNode& payload,
                                              const TimeSource& time) {
    if (!payload.isObject())
        return std::nullopt;
    try {
        // The record's own readers decide what each field accepts.
        return stored.patchedWith(payload, kMergedChatFields, time);
    } catch (const RecordError&) {
        return std::nullopt;
    }
}

fire::FireChat applyTyping(const fire::FireChat& chat, const QString& userKey,
                           const std::optional<QString>& type, const QString& message) {
    // Without an activity map a removal stops here, so any text entry the chat holds stays too.
    if (!type && !chat.userActivity())
        return chat;
    OrderedMap<QString, QString> text = chat.userText().value_or(OrderedMap<QString, QString>());
    OrderedMap<QString, QString> activity =
        chat.userActivity().value_or(OrderedMap<QString, QString>());
    if (type) {
        text.insert(userKey, message);
        activity.insert(userKey, *type);
    } else {
        text.remove(userKey);
        activity.remove(userKey);
    }
    // Both maps are set even when the removal took their last entry: they are then empty, not
    // absent.
    return chat.copyWith([&](fire::FireChatData& data) {
        data.userText = std::move(text);
        data.userActivity = std::move(activity);
    });
}

fire::Visitor mergeVisitorUpdate(const fire::Visitor& stored, const JsonNode& payload,
                                 const TimeSource& time) {
    return stored.patchedWith(payload, {}, time);
}

OrderedMap<QString, QString> textValues(const JsonNode& map, QSet<QString>* shared) {
    OrderedMap<QString, QString> out;
    if (!map.isObject())
        return out;
    // QSet::insert returns the element already held when an equal one exists, so the QString
    // handed back shares that element's buffer.
    const auto share = [shared](QString text) {
        return shared ? *shared->insert(text) : text;
    };
    out.reserve(qsizetype(map.size()));
    map.forEachMember([&](std::string_view key, const JsonNode& value) {
        out.insert(share(textOf(key)), share(asKeyText(value)));
    });
    return out;
}

QString asKeyText(const JsonNode& value) {
    return jsonText(value);
}

std::optional<JsonNode> member(const JsonNode& object, std::string_view key) {
    return object.isObject() ? object.find(key) : std::nullopt;
}

QString memberText(const JsonNode& object, std::string_view key) {
    const auto found = member(object, key);
    return found && found->isText() ? textOf(found->text()) : QString();
}

// The whole text must be a number that fits 64 bits: "12" gives 12, while "12a" and an empty text
// give nothing.
std::optional<qint64> integerKey(std::string_view key) {
    bool ok = false;
    const qint64 value = textOf(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> integerKey(const std::optional<JsonNode>& value) {
    if (value && value->isInteger())
        return value->integer();
    if (value && value->isText())
        return integerKey(value->text());
    return std::nullopt;
}

OrderedMap<QString, bool> userKeyMap(const JsonNode& map) {
    OrderedMap<QString, bool> out;
    if (!map.isObject())
        return out;
    map.forEachMember([&](std::string_view key, const JsonNode& value) {
        if (value.isBool())
            out.insert(textOf(key), value.boolean());
    });
    return out;
}

// Walks both maps in step, with `matched` as the next held position. Held {a: true, b: false}
// equals {a: true, x: null, b: false}, as x is skipped; {a: true} alone ends at 1 of 2 and
// differs.
bool sameUserKeys(const OrderedMap<QString, bool>& held, const JsonNode& map) {
    if (!map.isObject())
        return held.isEmpty();
    qsizetype matched = 0;
    bool same = true;
    map.forEachMember([&](std::string_view key, const JsonNode& value) {
        if (!same || !value.isBool())
            return;
        // One usable member more than `held` has; this also keeps at() below within range.
        if (matched == held.size()) {
            same = false;
            return;
        }
        const auto& [heldKey, serving] = held.at(matched++);
        // Compares the UTF-8 key in place, so no QString is built for it.
        same = serving == value.boolean() &&
               QAnyStringView::equal(heldKey, QUtf8StringView(key.data(), qsizetype(key.size())));
    });
    return same && matched == held.size();
}

}  // namespace chat_server
