#pragma once

#include <QString>

#include <optional>

#include "core/infrastructure/firebase/models/Enums.h"
#include "core/infrastructure/firebase/models/UserAlias.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"

// Two record types bear the name User: this one, an operator, robot or visitor as the realtime
// source keeps it (fire::User), and the signed-in operator as the REST API describes it
// (api::User, domains/auth/models/User.h). Realtime records live in namespace fire, REST
// records in namespace api.
namespace fire {

// Laid out by size rather than in field order, so that no member leaves a gap: the store keeps
// a user for every visitor of the account's sites.
struct UserData {
    std::optional<QString> key;
    std::optional<QString> name;
    std::optional<QString> photo;
    std::optional<QString> visitUrl;
    std::optional<qint64> apiId;
    std::optional<qint64> apiVisitId;
    std::optional<qint64> apiVisitorId;
    std::optional<qint64> lastActiveAt;
    // An operator's alone, or a messenger visitor's alone.
    RareOptional<QString> position;
    RareOptional<QString> integrationType;
    RareOptional<QString> integrationSubType;
    RareOptional<OrderedMap<qint64, UserAlias>> aliases;
    UserRole role = UserRole::robot;
    bool online = false;
    std::optional<bool> hasEmail;
    std::optional<bool> reauth;
};

// An operator, robot or visitor of the realtime source, with the per-widget aliases under
// which an operator is shown.
class PARLORA_APP_EXPORT User : public Record<User, UserData> {
public:
    using Data = UserData;
    static constexpr const char* kName = "User";

    // A text names a role case-insensitively (or the read fails); anything else gives `robot`.
    static UserRole roleFromJson(const FieldInput& in);
    // A map keyed by widget ids (texts of integers) of alias maps; a list, whatever it holds,
    // gives no aliases at all; null gives nothing; anything else fails.
    static std::optional<OrderedMap<qint64, UserAlias>> aliasesFromJson(const FieldInput& in);

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("key", &Data::key, optional<asUniqueText>),
            field("apiId", &Data::apiId, optional<asTruncatedInt>),
            field("apiVisitId", &Data::apiVisitId, optional<asTruncatedInt>),
            field("apiVisitorId", &Data::apiVisitorId, optional<asTruncatedInt>),
            field("lastActiveAt", &Data::lastActiveAt, optional<asTruncatedInt>),
            field("role", &Data::role, roleFromJson),
            field("name", &Data::name, optional<asText>),
            field("photo", &Data::photo, optional<asText>),
            field("position", &Data::position, optional<asText>),
            field("online", &Data::online, lenientBool),
            field("hasEmail", &Data::hasEmail, optional<asBool>),
            field("visitUrl", &Data::visitUrl, optional<asText>),
            field("integrationType", &Data::integrationType, optional<asText>),
            field("integrationSubType", &Data::integrationSubType, optional<asText>),
            field("reauth", &Data::reauth, optional<asBool>),
            field("aliases", &Data::aliases, aliasesFromJson),
        };
    }

    using Record::copyWith;
    using Record::Record;

    // From a realtime-database child record: its value with "key" set to the record's key.
    static User fromSnapshot(const QString& key, const Json& value,
                             const TimeSource& time = TimeSource::system());
    // The same from a parsed document, the key given as a JSON text.
    static User fromSnapshot(const JsonNode& key, const JsonNode& value,
                             const TimeSource& time = TimeSource::system()) {
        return fromSnapshotJson(value, key, time);
    }

    const std::optional<QString>& key() const { return data().key; }
    std::optional<qint64> apiId() const { return data().apiId; }
    std::optional<qint64> apiVisitId() const { return data().apiVisitId; }
    std::optional<qint64> apiVisitorId() const { return data().apiVisitorId; }
    std::optional<qint64> lastActiveAt() const { return data().lastActiveAt; }
    UserRole role() const { return data().role; }
    const std::optional<QString>& name() const { return data().name; }
    const std::optional<QString>& photo() const { return data().photo; }
    const RareOptional<QString>& position() const { return data().position; }
    bool online() const { return data().online; }
    std::optional<bool> hasEmail() const { return data().hasEmail; }
    const std::optional<QString>& visitUrl() const { return data().visitUrl; }
    const RareOptional<QString>& integrationType() const { return data().integrationType; }
    const RareOptional<QString>& integrationSubType() const { return data().integrationSubType; }
    std::optional<bool> reauth() const { return data().reauth; }
    const RareOptional<OrderedMap<qint64, UserAlias>>& aliases() const { return data().aliases; }

    // The photo to show, on the given widget when there is one. `defaultPhotoPath` is the
    // configured avatar for users without a photo (getDefaultPhotoPath()); records take it as
    // an argument so that they stay free of the configuration.
    QString getUserPhoto(const QString& defaultPhotoPath,
                         std::optional<qint64> widgetId = std::nullopt) const;
    // The name to show; "" for a record without a name.
    QString getUserName(std::optional<qint64> widgetId = std::nullopt) const;
    // The position to show on the widget; "" when there is none.
    QString getPositionName(qint64 widgetId) const;
    // The messaging channel of a visitor: the sub-type, else the type, when not empty.
    std::optional<QString> getIntegrationType() const;

private:
    // The alias of an operator on the given widget, if any.
    const UserAlias* aliasFor(std::optional<qint64> widgetId) const;
};

}  // namespace fire
