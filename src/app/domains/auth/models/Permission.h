/*
 * Maps one granted function from JSON onto typed data: fields() ties each JSON key to a
 * PermissionData member and its reader, and the accessors return what was read.
 */
#pragma once

#include "core/util/records/Record.h"

namespace api {

struct PermissionData {
    // The zeros belong to default-built data; fields() marks all three values as required.
    qint64 id = 0;
    // User::permissions() keys its map by this value, not by `id`.
    qint64 functionId = 0;
    qint64 userId = 0;
};

// One function granted to an operator; `functionId` matches a PermissionType's `id`.
class PARLORA_APP_EXPORT Permission : public Record<Permission, PermissionData> {
public:
    using Data = PermissionData;
    static constexpr const char* kName = "Permission";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("functionId", "function_id", &Data::functionId, required<asTruncatedInt>),
            field("userId", "user_id", &Data::userId, required<asTruncatedInt>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    qint64 functionId() const { return data().functionId; }
    qint64 userId() const { return data().userId; }
};

}  // namespace api
