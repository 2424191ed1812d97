#pragma once

#include <optional>

#include "core/Export.h"
#include "core/util/records/JsonReader.h"

// Integer readers shared by several records, for values that arrive either as numbers or as
// texts of digits.

// The empty text gives 0, another text must be a decimal integer (a format error otherwise),
// an integer is used as it is; any other value, null and fractional numbers included, fails.
PARLORA_APP_EXPORT qint64 intFromJson(const FieldInput& in);

// Like intFromJson, except that the empty text and null (or an absent key) give nothing.
PARLORA_APP_EXPORT std::optional<qint64> intNullableFromJson(const FieldInput& in);
