// Feeds arbitrary bytes through the JSON parser and every record reader. Whatever the input, a
// reader either builds a record or raises RecordError; a record it builds writes JSON that reads
// back as an equal record with the same hash, and its text form and derived values are safe to
// take. The fast path (ParsedJson) accepts exactly the texts parseJson accepts, and every reader
// gives the same record or the same error from either input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/infrastructure/firebase/models/Visitor.h"
#include "core/util/records/DateTimeText.h"
#include "core/util/records/JsonParse.h"
#include "core/util/records/ParsedJson.h"
#include "domains/app/models/AppData.h"
#include "domains/app/models/PushMessage.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/models/ChatWidgetSettings.h"
#include "domains/chat/models/OfflineMessage.h"
#include "domains/chat/models/Visit.h"
#include "domains/chat/models/responses/ChatClientResponse.h"
#include "domains/chat/models/responses/HistoryListResponse.h"
#include "domains/chat/models/responses/HistoryShowResponse.h"
#include "domains/chat/models/responses/LeadListResponse.h"
#include "domains/fast_message/models/FastMessage.h"

namespace {

// A clock that stands still, so that "now" fallbacks read back equal.
class FixedTime final : public TimeSource {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
    std::unique_ptr<AbstractTimer> createTimer(QObject*) override { return nullptr; }
};

FixedTime kTime;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

template <class R>
void exercise(const R& record) {
    const Json written = record.toJson();
    const R again = R::fromJson(written, kTime);
    check(again == record);
    check(qHash(again, 3) == qHash(record, 3));
    (void)record.toString().size();
    (void)written.dump();
}

void derived(const fire::FireChat& chat) {
    (void)chat.lastSentDate();
}
void derived(const fire::User& user) {
    for (const std::optional<qint64> widget :
         {std::optional<qint64>(), std::optional<qint64>(12)}) {
        (void)user.getUserPhoto(QStringLiteral("nophoto.png"), widget);
        (void)user.getUserName(widget);
    }
    (void)user.getPositionName(12);
    (void)user.getIntegrationType();
}
void derived(const fire::Visitor& visitor) {
    (void)visitor.getPhoto(QStringLiteral("n.png"));
}
void derived(const fire::FireFastMessage& reply) {
    exercise(api::FastMessage::fromFireMessage(reply));
}
void derived(const api::FastMessage& reply) {
    exercise(fire::FireFastMessage::fromFastMessage(reply));
}
void derived(const api::User& user) {
    (void)user.permissions();
}
void derived(const AppData& data) {
    (void)data.permissionTypes();
}
template <class R>
void derived(const R&) {}

// The record, or the text of the error that refused it.
template <class Read>
auto attempt(Read read) -> std::pair<std::optional<decltype(read())>, std::string> {
    try {
        return {read(), {}};
    } catch (const RecordError& error) {
        // A record that does not read is reported and skipped by its callers.
        return {std::nullopt, error.what()};
    }
}

// Both inputs must agree: the same record, or the same error.
template <class R>
void agree(const std::pair<std::optional<R>, std::string>& tree,
           const std::pair<std::optional<R>, std::string>& fast) {
    check(tree.first.has_value() == fast.first.has_value() && tree.second == fast.second);
    if (tree.first) {
        check(*tree.first == *fast.first);
        check(qHash(*tree.first, 5) == qHash(*fast.first, 5));
    }
}

template <class R>
void read(const Json& json, const JsonNode& node) {
    const auto tree = attempt([&] { return R::fromJson(json, kTime); });
    agree(tree, attempt([&] { return R::fromJson(node, kTime); }));
    if (tree.first) {
        exercise(*tree.first);
        derived(*tree.first);
    }
}

template <class R>
void readSnapshot(const QString& key, const Json& json, const JsonNode& node) {
    const auto tree = attempt([&] { return R::fromSnapshot(key, json, kTime); });
    if constexpr (requires { R::fromSnapshot(node, node, kTime); }) {
        const Json keyText = key.toStdString();
        agree(tree, attempt([&] { return R::fromSnapshot(JsonNode(keyText), node, kTime); }));
    }
    if (tree.first)
        exercise(*tree.first);
}

// A partial update takes the same fields from either input, or fails on the same one; what it
// builds reads back as itself.
template <class R>
void patch(const Json& json, const JsonNode& node) {
    const R record;
    const auto tree = attempt([&] { return record.patchedWith(JsonNode(json), {}, kTime); });
    agree(tree, attempt([&] { return record.patchedWith(node, {}, kTime); }));
    if (tree.first)
        exercise(*tree.first);
}

void patchAll(const Json& json, const JsonNode& node) {
    patch<fire::FireChat>(json, node);
    patch<fire::Visitor>(json, node);
    patch<fire::User>(json, node);
}

void readAll(const Json& json, const JsonNode& node) {
    read<fire::FireChat>(json, node);
    read<fire::LastMessage>(json, node);
    read<fire::Message>(json, node);
    read<fire::User>(json, node);
    read<fire::UserAlias>(json, node);
    read<fire::Visitor>(json, node);
    read<fire::VisitorParam>(json, node);
    read<fire::FireFastMessage>(json, node);
    read<api::Chat>(json, node);
    read<api::ChatIntegrationData>(json, node);
    read<api::IntegrationChannel>(json, node);
    read<api::ChatWidget>(json, node);
    read<api::ChatWidgetSettings>(json, node);
    read<api::OfflineMessage>(json, node);
    read<api::Visit>(json, node);
    read<api::VisitCustomParam>(json, node);
    read<api::FastMessage>(json, node);
    read<api::Permission>(json, node);
    read<api::PermissionType>(json, node);
    read<api::Service>(json, node);
    read<api::Account>(json, node);
    read<api::Config>(json, node);
    read<api::User>(json, node);
    read<AppData>(json, node);
    read<PushMessage>(json, node);
    // The REST answers read straight from the parsed text (history, leads) and the others.
    read<api::HistoryListResponse>(json, node);
    read<api::HistoryShowResponse>(json, node);
    read<api::LeadListResponse>(json, node);
    read<api::ChatClientResponse>(json, node);
    if (const auto push = PushMessage::fromPushData(json))
        exercise(*push);
}

}  // namespace

// The application's clock, for readers called without one: the same standing clock.
TimeSource& TimeSource::system() {
    return kTime;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)parseDateTimeMs(text);

    // The application's parser must build exactly what the library's own parser builds.
    Json json;
    try {
        json = parseJson(text);
    } catch (const Json::parse_error&) {
        return 0;
    } catch (const Json::out_of_range&) {
        return 0;
    }
    const Json reference = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    check(!reference.is_discarded() && reference.dump() == json.dump());

    // The fast path takes what parseJson took, and sees the same document.
    std::optional<ParsedJson> parsed;
    try {
        parsed.emplace(ParsedJson::parse(text));
    } catch (const Json::exception&) {
        check(false);
    }
    const JsonNode node = parsed->root();
    check(node.toJson().dump() == json.dump());
    readAll(json, node);
    patchAll(json, node);

    // Snapshots keyed by the first member's name, and the records nested one level down.
    const QString key = json.is_object() && !json.empty()
                            ? QString::fromStdString(json.begin().key())
                            : QStringLiteral("k1");
    readSnapshot<fire::FireChat>(key, json, node);
    readSnapshot<fire::Message>(key, json, node);
    readSnapshot<fire::User>(key, json, node);
    readSnapshot<fire::Visitor>(key, json, node);
    readSnapshot<fire::FireFastMessage>(key, json, node);
    // The records nested one level down, paired by position (objects count each key once on
    // both sides).
    std::vector<JsonNode> nodes;
    if (node.isObject())
        node.forEachMember(
            [&](std::string_view, const JsonNode& member) { nodes.push_back(member); });
    else if (node.isList())
        node.forEachElement([&](const JsonNode& element) { nodes.push_back(element); });
    if (json.is_structured()) {
        std::size_t i = 0;
        for (const Json& member : json) {
            check(i < nodes.size());
            if (member.is_object())
                readAll(member, nodes[i]);
            ++i;
        }
    }
    return 0;
}
