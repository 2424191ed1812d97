/*
 * Maps the operator's JSON onto typed data. fields() ties each JSON key to a UserData member and
 * to the reader that decides whether the value may be missing, and the accessors return what was
 * read. permissions() reshapes the permission list for lookup by function id.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"
#include "domains/auth/models/Account.h"
#include "domains/auth/models/Permission.h"

// The signed-in operator as the REST API describes it (api::User); the realtime source's
// operators, robots and visitors are fire::User (core/infrastructure/firebase/models/User.h).
namespace api {

struct UserData {
    qint64 id = 0;
    // Optional in this record, but AuthRepository::getMe() refuses an operator whose key is
    // missing or null.
    std::optional<QString> key;
    qint64 accountId = 0;
    std::optional<qint64> toUserId;
    qint64 serviceId = 0;
    QString email;
    QString nameFull;
    QString logoPath;
    // The settings may be absent even though accountId is required, so test this before reading
    // useLocalBase from it.
    std::optional<Account> account;
    // This value and the next fall back to 0, so a missing one cannot be told from a zero that was
    // sent.
    qint64 realOnline = 0;
    qint64 onlineVisitorEnabled = 0;
    // None and an empty list stay distinct here, while permissions() returns an empty map for
    // both.
    std::optional<QList<Permission>> permissionsList;
    qint64 role = 0;
};

class PARLORA_APP_EXPORT User : public Record<User, UserData> {
public:
    using Data = UserData;
    static constexpr const char* kName = "User";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // Each entry names the field first and the JSON key second, and the two may differ by more
        // than case: permissionsList is read from `permissions`. The reader sets the rule for
        // absence: `required` has no fallback, `optional` leaves the member empty and `orDefault`
        // supplies the given value.
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("key", "key", &Data::key, optional<asText>),
            field("accountId", "account_id", &Data::accountId, required<asTruncatedInt>),
            field("toUserId", "to_user_id", &Data::toUserId, optional<asTruncatedInt>),
            field("serviceId", "service_id", &Data::serviceId, required<asTruncatedInt>),
            field("email", "email", &Data::email, required<asText>),
            field("nameFull", "name_full", &Data::nameFull, required<asText>),
            field("logoPath", "logo_path", &Data::logoPath, required<asText>),
            field("account", "account", &Data::account, optional<asRecord<Account>>),
            field("realOnline", "real_online", &Data::realOnline,
                  orDefault<asTruncatedInt, qint64(0)>),
            field("onlineVisitorEnabled", "online_visitor_enabled", &Data::onlineVisitorEnabled,
                  orDefault<asTruncatedInt, qint64(0)>),
            field("permissionsList", "permissions", &Data::permissionsList,
                  optional<asRecordList<Permission>>),
            field("role", "role", &Data::role, required<asTruncatedInt>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const std::optional<QString>& key() const { return data().key; }
    qint64 accountId() const { return data().accountId; }
    std::optional<qint64> toUserId() const { return data().toUserId; }
    qint64 serviceId() const { return data().serviceId; }
    const QString& email() const { return data().email; }
    const QString& nameFull() const { return data().nameFull; }
    const QString& logoPath() const { return data().logoPath; }
    const std::optional<Account>& account() const { return data().account; }
    qint64 realOnline() const { return data().realOnline; }
    qint64 onlineVisitorEnabled() const { return data().onlineVisitorEnabled; }
    // The list as it was read, duplicates included; permissions() keeps one entry per function id.
    const std::optional<QList<Permission>>& permissionsList() const {
        return data().permissionsList;
    }
    qint64 role() const { return data().role; }

    // The granted permissions by function id, in list order: a later entry with the same
    // function id replaces an earlier one. Empty without a permission list.
    OrderedMap<qint64, Permission> permissions() const;
};

}  // namespace api
