#pragma once

// An archived chat as the REST API answers it, shared by the archived view's tests.
#include "lists/ListFixture.h"

namespace history_show {

using list_fixture::Json;

inline const QByteArray kShow = "/api/chat/client/history/info/512";
inline const QByteArray kContinue = "/api/chat/client/history/create_integration_chat";

// 4 March 2024 (the day before the fixture's now) at the given time, Moscow.
inline qint64 march4(int hour, int minute) {
    return QDateTime(QDate(2024, 3, 4), QTime(hour, minute)).toMSecsSinceEpoch();
}

inline Json message(const char* key, const char* type, const char* sender,
                    std::optional<qint64> sentAt, const char* text = nullptr) {
    Json m = {{"key", key}, {"type", type}, {"sender", sender}, {"status", "read"}};
    if (sentAt)
        m["sentAt"] = *sentAt;
    if (text)
        m["text"] = text;
    return m;
}

// An archived chat as the REST API answers it: created on 4 March at 10:00, a visitor's
// question, the operator joining and answering; `integration` is the REST chat's
// "chat_integration_type", `blockedIp` the visit's.
inline Json showAnswer(const Json& integration = nullptr, const Json& blockedIp = 0,
                       bool chatBlocked = false) {
    Json messages =
        Json::array({message("m1", "text", "v1", march4(10, 1), "Hello"),
                     message("m2", "joined", "op-boris", march4(10, 2)),
                     message("m3", "text", "v1", march4(10, 3), "Anybody?"),
                     message("m4", "text", "op-boris", march4(10, 4), "Yes"),
                     message("m5", "text", "op-boris", std::nullopt, "Sent without a time")});
    return {
        {"chat",
         {{"key", "archived-key"},
          {"siteId", 5},
          {"apiId", 512},
          {"widgetId", 7},
          {"visitor", "v1"},
          {"status", "ended"},
          {"operators", Json::array({"op-boris"})},
          {"visitorBlocked", chatBlocked},
          {"createdAt", "2024-03-04 10:00:00"}}},
        {"chat_info",
         {{"id", 512},
          {"key", "archived-key"},
          {"created_at", "2024-03-04 10:00:00"},
          {"chat_integration_type", integration},
          {"site_id", 5},
          {"chat_widget_id", 7},
          {"visitor_id", 3},
          {"visit_id", 9}}},
        {"users",
         {{"v1", {{"role", "visitor"}, {"name", "Guest 1"}}},
          {"op-boris", {{"role", "operator"}, {"name", "Boris"}}}}},
        {"chat_messages", messages},
        {"visit",
         {{"id", 9},
          {"blocked_ip", blockedIp},
          {"visit_quant", "1"},
          {"custom_params", Json::array()}}},
    };
}

}  // namespace history_show
