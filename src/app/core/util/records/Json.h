#pragma once

#include <nlohmann/json.hpp>

// The JSON value of every record reader and writer: objects keep their document order.
using Json = nlohmann::ordered_json;
