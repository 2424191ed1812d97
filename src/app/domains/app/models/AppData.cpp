/*
 * Groups the flat permission list by role type and system name, copying out each role's inner map,
 * extending it and storing it back.
 */
#include "domains/app/models/AppData.h"

OrderedMap<qint64, OrderedMap<QString, api::PermissionType>> AppData::permissionTypes() const {
    OrderedMap<qint64, OrderedMap<QString, api::PermissionType>> result;
    if (!data().permissionTypesList)
        return result;
    for (const api::PermissionType& type : *data().permissionTypesList) {
        auto byName = result.value(type.roleType());
        byName.insert(type.systemName(), type);
        result.insert(type.roleType(), byName);
    }
    return result;
}
