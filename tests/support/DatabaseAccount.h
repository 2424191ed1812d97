#pragma once

#include <QString>

#include <memory>

#include "core/util/records/Json.h"
#include "domains/app/models/AppData.h"

// The realtime-database account that tests and benchmarks sign in to: service 7, account 12,
// signed in with a custom token.
QString databaseAccountRoot();
std::shared_ptr<const AppData> databaseAppData(const QString& operatorKey, bool visitorsEnabled);

// The chat server's fixture answers laid out as that account's subtree, so both backends are
// tested on the same data.
Json chatServerFixtureAsAccountTree();
