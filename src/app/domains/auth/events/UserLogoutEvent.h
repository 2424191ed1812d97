#pragma once

// Fired by AppController at sign-out while signed-in data is present.
struct UserLogoutEvent {};
