/*
 * Builds the application data of a signed-in operator whose config points at a given chat server.
 * The user, service and config records are filled first, then moved into one immutable, shared
 * object.
 */
#include "support/ChatServerAppData.h"

std::shared_ptr<const AppData> chatServerAppData(const QUrl& url, const QString& operatorKey,
                                                 bool visitorsEnabled) {
    api::User::Data user;
    user.id = 1;
    user.key = operatorKey;
    user.accountId = 6;
    user.serviceId = 5;
    user.onlineVisitorEnabled = visitorsEnabled ? 1 : 0;
    api::Service::Data service;
    // Matches the user's serviceId, so both records name the same service.
    service.id = 5;
    api::Config::Data config;
    config.chatServerUrl = url.toString();
    AppData::Data data;
    data.user = api::User(std::move(user));
    data.service = api::Service(std::move(service));
    data.config = api::Config(std::move(config));
    data.token = QStringLiteral("test-token");
    return std::make_shared<const AppData>(std::move(data));
}
