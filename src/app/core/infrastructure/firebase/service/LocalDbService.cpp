/*
 * Fills the store in bulk through the base class's event-free add calls and applies chat edits in
 * memory only. Both setters clear first, so entries from an earlier fill do not linger.
 */
#include "core/infrastructure/firebase/service/LocalDbService.h"

#include <QDebug>

LocalDbService::LocalDbService(AppSession& session, TimeSource& time, QObject* parent)
    : DbService(session, time, parent) {}

void LocalDbService::setUsers(const OrderedMap<QString, fire::User>& users) {
    clearUsers();
    for (const auto& [key, user] : users)
        addUserWithoutEvents(user.copyWith([&](fire::User::Data& data) { data.key = key; }));
}

void LocalDbService::setChats(const QList<fire::FireChat>& chats) {
    clearChats();
    for (const fire::FireChat& chat : chats) {
        // A chat with apiId 42 is stored under "42", and its own key is overwritten to match.
        const QString key = QString::number(chat.apiId());
        addChatWithoutEvents(chat.copyWith([&](fire::FireChat::Data& data) { data.key = key; }));
    }
}

QCoro::Task<> LocalDbService::updateChat(QString chatKey, Json fields) {
    std::optional<fire::FireChat> chat = getChat(chatKey);
    if (!chat)
        co_return;
    if (const auto blocked = fields.find("visitorBlocked"); blocked != fields.end()) {
        if (!blocked->is_boolean()) {
            qWarning() << "updateChat: visitorBlocked is not a bool; ignored";
        } else {
            const bool value = blocked->get<bool>();
            chat = chat->copyWith([&](fire::FireChat::Data& data) { data.visitorBlocked = value; });
        }
    }
    // `chat` is a local copy, so the edit takes effect only here. This is also reached when
    // visitorBlocked is absent or not a bool, and then stores the chat unchanged.
    updateChatData(*chat);
}
