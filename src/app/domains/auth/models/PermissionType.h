/*
 * Maps the description of a grantable function from JSON onto typed data, with fields() as the
 * single list of keys and readers.
 */
#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct PermissionTypeData {
    // A Permission is resolved to its systemName through this value.
    qint64 id = 0;
    QString systemName;
    qint64 roleType = 0;
};

// One function that can be granted to a role, such as "FUNCTION_CHAT_LEAD_LIST".
class PARLORA_APP_EXPORT PermissionType : public Record<PermissionType, PermissionTypeData> {
public:
    using Data = PermissionTypeData;
    static constexpr const char* kName = "PermissionType";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // For example, {"id": 7, "system_name": "FUNCTION_CHAT_LEAD_LIST", "role_type": 2} gives
        // id 7, that name and roleType 2.
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("systemName", "system_name", &Data::systemName, required<asText>),
            field("roleType", "role_type", &Data::roleType, required<asTruncatedInt>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const QString& systemName() const { return data().systemName; }
    qint64 roleType() const { return data().roleType; }
};

}  // namespace api
