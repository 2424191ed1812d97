#pragma once

#include <QCoreApplication>
#include <QLocale>

#include <memory>

#include "core/http/ApiProvider.h"
#include "core/language/Localization.h"
#include "domains/app/models/AppData.h"
#include "store/StoreFixtures.h"
#include "support/FakeAppSession.h"
#include "support/FakeHttpServer.h"
#include "support/RecordingDbService.h"
#include "support/VirtualTime.h"

// One signed-in operator (fixtures::kMe, account 6) with a recording store and a scripted REST
// server, for the chat controllers' tests. Texts are English.
namespace chat_test {

constexpr qint64 kAccountId = 6;

inline std::shared_ptr<const AppData> operatorData(const QString& key = fixtures::kMe) {
    api::User::Data user;
    user.id = fixtures::kMyId;
    user.key = key;
    user.accountId = kAccountId;
    AppData::Data data;
    data.user = api::User(std::move(user));
    return std::make_shared<const AppData>(std::move(data));
}

inline void useEnglish() {
    Localization::install(QLocale(QStringLiteral("en_US")));
    Localization::instance()->setLocale(QStringLiteral("en_US"));
}

struct Fixture {
    VirtualTime time;
    FakeAppSession session;
    RecordingDbService store{session, time};
    FakeHttpServer server;
    std::unique_ptr<ApiProvider> api;

    Fixture() {
        useEnglish();
        session.data = operatorData();
        if (server.listen())
            api = std::make_unique<ApiProvider>(server.baseUrl());
    }

    // Stores the chat's visitor, the operator and a colleague, and the chat itself.
    void seed(const fire::FireChat& chat, bool visitorOnline = true) {
        store.seedUser(fixtures::user(chat.visitor(), visitorOnline, UserRole::visitor));
        store.seedUser(fixtures::user(fixtures::kMe, true, UserRole::operator_));
        store.seedChat(chat);
    }

    // Delivers what the bus has queued.
    static void deliver() { QCoreApplication::processEvents(); }
};

}  // namespace chat_test
