#pragma once

#include "core/Export.h"
#include "domains/app/models/AppData.h"
#include "domains/auth/models/User.h"

// Whether the signed-in operator may open the leads.
class PARLORA_APP_EXPORT PermissionHelper {
public:
    static constexpr auto leadListFunction = "FUNCTION_CHAT_LEAD_LIST";

    // True for a user acting for another (`toUserId` set); else true exactly when the user's
    // role has the lead-list permission type and the user holds a permission for it.
    static bool checkPermission(const api::User& user, const AppData& appData);
};
