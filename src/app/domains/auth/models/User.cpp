/*
 * Turns the operator's permission list into a map keyed by function id, built afresh on each call.
 */
#include "domains/auth/models/User.h"

namespace api {

OrderedMap<qint64, Permission> User::permissions() const {
    OrderedMap<qint64, Permission> result;
    if (data().permissionsList) {
        for (const Permission& permission : *data().permissionsList)
            result.insert(permission.functionId(), permission);
    }
    return result;
}

}  // namespace api
