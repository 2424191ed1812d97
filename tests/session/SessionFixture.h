/*
 * Gives the session tests a realtime backend without a network and the JSON bodies for the
 * operator and client set-up answers. The backend appends its start and stop to a list owned by
 * the test, which lets a test compare them in order with whatever else it logs there.
 */
#pragma once

#include <QStringList>

#include <nlohmann/json.hpp>

#include "core/infrastructure/firebase/service/DbService.h"

// A realtime backend that only records what is done to it.
class FakeDbService final : public DbService {
    Q_OBJECT

public:
    FakeDbService(AppSession& session, TimeSource& time, QStringList* log)
        : DbService(session, time), m_log(log) {}

    QString token;
    int destroyed = 0;
    // Thrown by init() when set.
    std::exception_ptr initFailure;

    QCoro::Task<> init(QString token) override {
        this->token = token;
        m_log->append(QStringLiteral("engine:init"));
        // The token and the log entry are already recorded here, so a start that fails still shows
        // up as "engine:init".
        if (initFailure)
            std::rethrow_exception(initFailure);
        co_return;
    }
    QCoro::Task<> destroy() override {
        ++destroyed;
        m_log->append(QStringLiteral("engine:destroy"));
        co_return;
    }

private:
    // Borrowed: the list must outlive the backend, since init() and destroy() append to it without
    // a null check.
    QStringList* m_log;
};

// What the REST API says about the signed-in operator; `account` may be null for none.
inline nlohmann::ordered_json operatorData(const nlohmann::ordered_json& account,
                                           const char* token = "fresh-token") {
    nlohmann::ordered_json user = {
        {"id", 7},
        {"key", "op-7"},
        {"account_id", 3},
        {"service_id", 5},
        {"email", "anna@example.com"},
        {"name_full", "Anna Petrova"},
        {"logo_path", "/img/anna.png"},
        {"role", 2},
    };
    // For a null account the key is left out altogether instead of being sent as null.
    if (!account.is_null())
        user["account"] = account;
    return {
        {"user", user},
        {"users", nlohmann::ordered_json::array({user})},
        {"service", {{"id", 5}, {"name", "Shop"}, {"logo_path", ""}, {"cabinet_logo_path", ""}}},
        {"token", token},
    };
}

inline nlohmann::ordered_json clientSetUp() {
    return {
        {"chat_widgets", nlohmann::ordered_json::array()},
        {"chat_widget_settings", nlohmann::ordered_json::array()},
        {"default_settings", {{"message_sound", "message_sound"}}},
        {"chat_widget_ids_with_integrations", nlohmann::ordered_json::array()},
    };
}
