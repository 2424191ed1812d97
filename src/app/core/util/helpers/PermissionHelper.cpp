/*
 * Finds the lead-list entry among the permission types of the user's role, then looks for its id
 * in the user's permissions; a failed lookup means no.
 */
#include "core/util/helpers/PermissionHelper.h"

bool PermissionHelper::checkPermission(const api::User& user, const AppData& appData) {
    if (user.toUserId().has_value())
        return true;
    const auto types = appData.permissionTypes();
    const auto* role = types.find(user.role());
    if (!role)
        return false;
    const auto* leadList = role->find(QString::fromLatin1(leadListFunction));
    if (!leadList)
        return false;
    return user.permissions().contains(leadList->id());
}
