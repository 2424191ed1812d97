#pragma once

#include <string_view>

#include "core/Export.h"
#include "core/util/records/Json.h"

// Parses JSON text into an order-keeping Json in time linear in the number of keys.
//
// Json::parse checks every new key of an object against all earlier ones, which makes a
// document with one large object (ten thousand chats under one key) take quadratic time. This
// parser indexes the keys of large objects while it builds them. As with Json::parse, a key
// that comes twice keeps its first position and takes the last value.
//
// Raises what Json::parse raises (Json::parse_error on malformed text, Json::out_of_range on a
// number too large for a double; both are Json::exception), and Json::parse_error on documents
// nested more than 512 levels deep, which would exhaust the stack of whatever walks them later.
PARLORA_APP_EXPORT Json parseJson(std::string_view text);
