// Feeds arbitrary bytes through the JSON parser and every record reader. Whatever the input, a
// reader either builds a record or raises RecordError; a record it builds writes JSON that reads
// back as an equal record with the same hash, and its text form and derived values are safe to
// take.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/infrastructure/firebase/models/Visitor.h"
#include "core/util/records/DateTimeText.h"
#include "core/util/records/JsonParse.h"
#include "domains/app/models/AppData.h"
#include "domains/app/models/PushMessage.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/models/ChatWidgetSettings.h"
#include "domains/chat/models/OfflineMessage.h"
#include "domains/chat/models/Visit.h"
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

template <class R>
void read(const Json& json) {
    try {
        const R record = R::fromJson(json, kTime);
        exercise(record);
        derived(record);
    } catch (const RecordError&) {
        // A record that does not read is reported and skipped by its callers.
    }
}

template <class R>
void readSnapshot(const QString& key, const Json& json) {
    try {
        exercise(R::fromSnapshot(key, json, kTime));
    } catch (const RecordError&) {
    }
}

void readAll(const Json& json) {
    read<fire::FireChat>(json);
    read<fire::LastMessage>(json);
    read<fire::Message>(json);
    read<fire::User>(json);
    read<fire::UserAlias>(json);
    read<fire::Visitor>(json);
    read<fire::VisitorParam>(json);
    read<fire::FireFastMessage>(json);
    read<api::Chat>(json);
    read<api::ChatIntegrationData>(json);
    read<api::IntegrationChannel>(json);
    read<api::ChatWidget>(json);
    read<api::ChatWidgetSettings>(json);
    read<api::OfflineMessage>(json);
    read<api::Visit>(json);
    read<api::VisitCustomParam>(json);
    read<api::FastMessage>(json);
    read<api::Permission>(json);
    read<api::PermissionType>(json);
    read<api::Service>(json);
    read<api::Account>(json);
    read<api::Config>(json);
    read<api::User>(json);
    read<AppData>(json);
    read<PushMessage>(json);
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
    readAll(json);

    // Snapshots keyed by the first member's name, and the records nested one level down.
    const QString key = json.is_object() && !json.empty()
                            ? QString::fromStdString(json.begin().key())
                            : QStringLiteral("k1");
    readSnapshot<fire::FireChat>(key, json);
    readSnapshot<fire::Message>(key, json);
    readSnapshot<fire::User>(key, json);
    readSnapshot<fire::Visitor>(key, json);
    readSnapshot<fire::FireFastMessage>(key, json);
    if (json.is_structured()) {
        for (const Json& member : json) {
            if (member.is_object())
                readAll(member);
        }
    }
    return 0;
}
