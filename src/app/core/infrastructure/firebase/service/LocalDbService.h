#pragma once

#include "core/infrastructure/firebase/service/DbService.h"

// A store without a server, filled by a history screen from REST answers so that the shared
// chat rows, message view and info panel can show archived chats like live ones. It serves no
// widget, so none of its chats belongs to a group; its counters stay its own, and its chat
// events are marked as history.
class PARLORA_APP_EXPORT LocalDbService final : public DbService {
    Q_OBJECT

public:
    LocalDbService(AppSession& session, TimeSource& time, QObject* parent = nullptr);

    // Replaces all users, each stored under its map key, which also becomes its `key`.
    void setUsers(const OrderedMap<QString, fire::User>& users);
    // Replaces all chats, each stored under its `apiId` in decimal, which also becomes its `key`.
    void setChats(const QList<fire::FireChat>& chats);

    // Applies "visitorBlocked" to the stored chat, then stores it again through updateChatData;
    // other fields are ignored, a chat key that is not stored does nothing.
    QCoro::Task<> updateChat(QString chatKey, Json fields) override;

protected:
    bool isHistoryStore() const override { return true; }
};
