#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/util/OrderedMap.h"
#include "core/util/records/Record.h"
#include "domains/auth/models/Config.h"
#include "domains/auth/models/PermissionType.h"
#include "domains/auth/models/Service.h"
#include "domains/auth/models/User.h"

struct AppDataData {
    api::User user;
    QList<api::User> users;
    api::Service service;
    QString token;
    std::optional<api::Config> config;
    std::optional<QList<api::PermissionType>> permissionTypesList;
};

// Everything the REST API tells about the signed-in operator: the operator, the account's other
// operators, the service, the access token, the service configuration and the permission types.
class PARLORA_APP_EXPORT AppData : public Record<AppData, AppDataData> {
public:
    using Data = AppDataData;
    static constexpr const char* kName = "AppData";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("user", "user", &Data::user, required<asRecord<api::User>>),
            field("users", "users", &Data::users, required<asRecordList<api::User>>),
            field("service", "service", &Data::service, required<asRecord<api::Service>>),
            field("token", "token", &Data::token, required<asText>),
            field("config", "config", &Data::config, optional<asRecord<api::Config>>),
            field("permissionTypesList", "permission_types", &Data::permissionTypesList,
                  optional<asRecordList<api::PermissionType>>),
        };
    }

    using Record::Record;

    const api::User& user() const { return data().user; }
    const QList<api::User>& users() const { return data().users; }
    const api::Service& service() const { return data().service; }
    const QString& token() const { return data().token; }
    const std::optional<api::Config>& config() const { return data().config; }
    const std::optional<QList<api::PermissionType>>& permissionTypesList() const {
        return data().permissionTypesList;
    }

    // The permission types by role type, then by system name; a later type with the same role
    // and name replaces an earlier one. Empty without permission types.
    OrderedMap<qint64, OrderedMap<QString, api::PermissionType>> permissionTypes() const;
};
