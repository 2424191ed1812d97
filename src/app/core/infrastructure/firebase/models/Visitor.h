#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/VisitorParam.h"
#include "core/util/records/Record.h"

namespace fire {

// Laid out by size rather than in field order, so that no member leaves a gap: the store keeps
// every visitor of the account's sites.
struct VisitorData {
    QString chatKey;
    QString color;
    QString currentUrl;
    QString ip;
    QString location;
    QString name;
    QString email;
    QString phone;
    QString photo;
    std::optional<QList<VisitorParam>> params;
    qint64 apiVisitId = 0;
    qint64 apiVisitorId = 0;
    qint64 chatWidgetId = 0;
    qint64 hits = 0;
    std::optional<qint64> createdAt;
    std::optional<qint64> lastActiveAt;
    bool autoInvite = false;
    bool chatCreated = false;
    bool online = false;
    bool said = false;
};

// A person on a customer's site right now.
class PARLORA_APP_EXPORT Visitor : public Record<Visitor, VisitorData> {
public:
    using Data = VisitorData;
    static constexpr const char* kName = "Visitor";

    // The server spells this key with a Cyrillic capital Es (U+0421) as its fifth letter.
    static constexpr const char kChatCreatedKey[] = "chat\u0421reated";
    static_assert(sizeof(kChatCreatedKey) == 13, "the key must hold the two-byte Cyrillic Es");

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("apiVisitId", &Data::apiVisitId, required<asTruncatedInt>),
            field("apiVisitorId", &Data::apiVisitorId, required<asTruncatedInt>),
            field("autoInvite", &Data::autoInvite, required<asBool>),
            field("chatKey", &Data::chatKey, required<asText>),
            field("chatWidgetId", &Data::chatWidgetId, required<asTruncatedInt>),
            field("chatCreated", kChatCreatedKey, &Data::chatCreated, lenientBool),
            field("color", &Data::color, required<asText>),
            field("createdAt", &Data::createdAt, FireChat::createdAtFromJson),
            field("currentUrl", &Data::currentUrl, required<asText>),
            field("hits", &Data::hits, required<asTruncatedInt>),
            field("ip", &Data::ip, required<asText>),
            field("lastActiveAt", &Data::lastActiveAt, FireChat::createdAtFromJson),
            field("location", &Data::location, required<asText>),
            field("name", &Data::name, required<asText>),
            field("email", &Data::email, required<asText>),
            field("online", &Data::online, required<asBool>),
            field("phone", &Data::phone, required<asText>),
            field("photo", &Data::photo, required<asText>),
            field("said", &Data::said, required<asBool>),
            field("params", &Data::params, optional<asRecordList<VisitorParam>>),
        };
    }

    using Record::Record;

    // From a realtime-database child record; the record's key is not part of a visitor.
    static Visitor fromSnapshot(const QString& key, const Json& value,
                                const TimeSource& time = TimeSource::system());
    // The same from a parsed document, the key given as a JSON text.
    static Visitor fromSnapshot(const JsonNode& key, const JsonNode& value,
                                const TimeSource& time = TimeSource::system()) {
        return fromSnapshotJson(value, key, time);
    }

    qint64 apiVisitId() const { return data().apiVisitId; }
    qint64 apiVisitorId() const { return data().apiVisitorId; }
    bool autoInvite() const { return data().autoInvite; }
    const QString& chatKey() const { return data().chatKey; }
    qint64 chatWidgetId() const { return data().chatWidgetId; }
    bool chatCreated() const { return data().chatCreated; }
    const QString& color() const { return data().color; }
    std::optional<qint64> createdAt() const { return data().createdAt; }
    const QString& currentUrl() const { return data().currentUrl; }
    qint64 hits() const { return data().hits; }
    const QString& ip() const { return data().ip; }
    std::optional<qint64> lastActiveAt() const { return data().lastActiveAt; }
    const QString& location() const { return data().location; }
    const QString& name() const { return data().name; }
    const QString& email() const { return data().email; }
    bool online() const { return data().online; }
    const QString& phone() const { return data().phone; }
    const QString& photo() const { return data().photo; }
    bool said() const { return data().said; }
    const std::optional<QList<VisitorParam>>& params() const { return data().params; }

    // The photo to show: `defaultPhotoPath` (getDefaultPhotoPath()) when the visitor has none.
    QString getPhoto(const QString& defaultPhotoPath) const;
};

}  // namespace fire
