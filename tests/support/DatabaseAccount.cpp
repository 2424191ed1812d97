/*
 * Supplies the account used with the realtime database: the path of its subtree, the application
 * data of its operator and a tree of contents. The ids in the path are those in the user record,
 * so the two must be changed together.
 */
#include "support/DatabaseAccount.h"

#include <QFile>

QString databaseAccountRoot() {
    return QStringLiteral("services/7/accounts/12");
}

std::shared_ptr<const AppData> databaseAppData(const QString& operatorKey, bool visitorsEnabled) {
    api::User::Data user;
    user.id = 1;
    user.key = operatorKey;
    user.accountId = 12;
    user.serviceId = 7;
    user.onlineVisitorEnabled = visitorsEnabled ? 1 : 0;
    api::Service::Data service;
    service.id = 7;
    AppData::Data data;
    data.user = api::User(std::move(user));
    data.service = api::Service(std::move(service));
    data.token = QStringLiteral("custom-token");
    return std::make_shared<const AppData>(std::move(data));
}

Json chatServerFixtureAsAccountTree() {
    QFile file(QStringLiteral(PARLORA_SOURCE_DIR "/tests/peers/fixtures/chat-server.json"));
    // When the fixture cannot be opened, the caller gets a default-constructed value, not a tree
    // with empty branches.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Json answers = Json::parse(file.readAll().toStdString());
    Json tree = Json::object();
    // Each answer moves from its request name to a node name, for example getAllUserKeys to
    // user-keys.
    tree["users"] = answers["getAllUsers"];
    tree["user-keys"] = answers["getAllUserKeys"];
    tree["quick-answers"] = answers["getQuickAnswers"];
    tree["chats"] = answers["getAllChats"];
    tree["visitors-keys"] = answers["getAllVisitorsKeys"];
    tree["visitors"] = answers["getAllVisitors"];
    tree["chat-messages"] = answers["getChatMessages"];
    return tree;
}
