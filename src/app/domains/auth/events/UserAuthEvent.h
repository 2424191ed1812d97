#pragma once

#include "domains/auth/models/Service.h"
#include "domains/auth/models/User.h"

// Fired by AppController once per sign-in, after the workspace has been opened.
struct UserAuthEvent {
    api::User user;
    api::Service service;
};
