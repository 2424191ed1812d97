/*
 * Shares small JSON objects that tests place inside larger answers; ordered_json keeps the keys in
 * the order written, and inline const lets several sources include them without duplicate
 * definitions.
 */
#pragma once

#include <nlohmann/json.hpp>

// The smallest answers the chat records read.
namespace chat_fixtures {

using json = nlohmann::ordered_json;

inline const json kChat = {{"id", 1},         {"key", "k"},   {"site_id", 2}, {"chat_widget_id", 3},
                           {"visitor_id", 4}, {"visit_id", 5}};
inline const json kVisit = {{"id", 1}, {"blocked_ip", 0}, {"custom_params", json::array()}};
inline const json kFireChat = {{"siteId", 5}, {"apiId", 120}, {"widgetId", 7}, {"visitor", "v1"}};
inline const json kMessage = {{"type", "text"}, {"sender", "s1"}};

}  // namespace chat_fixtures
