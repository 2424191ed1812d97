#pragma once

#include <QString>

#include "core/infrastructure/firebase/models/User.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/JsonReader.h"

namespace api::response_readers {

// A required object of realtime users keyed by their key in the history store.
PARLORA_APP_EXPORT OrderedMap<QString, fire::User> userMap(const FieldInput& in);

// A map key that must be a decimal integer.
PARLORA_APP_EXPORT qint64 integerKey(const FieldInput& in, std::string_view key);

}  // namespace api::response_readers
