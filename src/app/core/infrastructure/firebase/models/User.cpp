/*
 * Builds users from JSON and decides which name, photo and position to show for them. The field
 * list hands roles and alias maps to the two readers here. The display methods ask aliasFor for
 * the operator's alias on a widget and fall back, part by part, to the user's own data.
 */
#include "core/infrastructure/firebase/models/User.h"

namespace fire {

UserRole User::roleFromJson(const FieldInput& in) {
    return readers::lenientEnum<UserRole, UserRole::robot>(in);
}

std::optional<OrderedMap<qint64, UserAlias>> User::aliasesFromJson(const FieldInput& in) {
    if (in.isMissing())
        return std::nullopt;
    const JsonNode& value = in.value();
    // The result is an engaged but empty map, not the nullopt that missing input gives.
    if (value.isList())
        return OrderedMap<qint64, UserAlias>();
    if (!value.isObject())
        in.failKind(QStringLiteral("a map of aliases by widget id"));
    OrderedMap<qint64, UserAlias> result;
    result.reserve(qsizetype(value.size()));
    value.forEachMember([&](std::string_view key, const JsonNode& alias) {
        const auto widgetId = parseInt64(key);
        // One key that is not an integer fails the whole read, not just its own entry.
        if (!widgetId)
            in.failFormat(QStringLiteral("widget ids as texts of integers"));
        result.insert(*widgetId, readers::asRecord<UserAlias>(in.with(alias)));
    });
    return result;
}

User User::fromSnapshot(const QString& key, const Json& value, const TimeSource& time) {
    return fromSnapshotJson(value, Json(key.toStdString()), time);
}

const UserAlias* User::aliasFor(std::optional<qint64> widgetId) const {
    // Aliases count for operators alone: a user of another role gets null even with a stored map,
    // as does a call without a widget id.
    if (data().role != UserRole::operator_ || !data().aliases || !widgetId)
        return nullptr;
    return data().aliases->find(*widgetId);
}

QString User::getUserPhoto(const QString& defaultPhotoPath, std::optional<qint64> widgetId) const {
    const UserAlias* alias = aliasFor(widgetId);
    if (alias && alias->photo())
        return *alias->photo();
    const auto& photo = data().photo;
    // A photo text of "false" counts as no photo, just as an empty one does, and leads to
    // defaultPhotoPath.
    if (photo && !photo->isEmpty() && *photo != QLatin1StringView("false"))
        return *photo;
    return defaultPhotoPath;
}

QString User::getUserName(std::optional<qint64> widgetId) const {
    const UserAlias* alias = aliasFor(widgetId);
    if (alias && alias->name())
        return *alias->name();
    return data().name.value_or(QString());
}

QString User::getPositionName(qint64 widgetId) const {
    const UserAlias* alias = aliasFor(widgetId);
    if (alias && alias->position())
        return *alias->position();
    return data().position.value_or(QString());
}

std::optional<QString> User::getIntegrationType() const {
    // An empty text counts as unset: with sub-type "" and type "x" the result is "x".
    if (data().integrationSubType && !data().integrationSubType->isEmpty())
        return data().integrationSubType;
    if (data().integrationType && !data().integrationType->isEmpty())
        return data().integrationType;
    return std::nullopt;
}

}  // namespace fire
