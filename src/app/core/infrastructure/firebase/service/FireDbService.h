#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/infrastructure/firebase/client/DatabaseClient.h"
#include "core/infrastructure/firebase/client/WaitList.h"
#include "core/infrastructure/firebase/service/DbService.h"

// The live store's backend on the realtime database: signs in with the custom token that the
// REST API handed out, reads the account's subtree ("services/<service>/accounts/<account>")
// collection by collection, then follows each collection with child listeners that call the
// store operations, and carries out the store's backend operations as database writes.
class PARLORA_APP_EXPORT FireDbService final : public DbService {
    Q_OBJECT

public:
    // The database client is made at init() from the cloud application
    // (CloudApp::defaultApp()) and the configuration, or from `clientOptions` when given.
    FireDbService(AppSession& session, TimeSource& time,
                  std::optional<DatabaseClientOptions> clientOptions = std::nullopt,
                  QObject* parent = nullptr);
    ~FireDbService() override;

    // Signs in with `token` as a custom token (a refusal fails init), then loads.
    QCoro::Task<> init(QString token) override;
    QCoro::Task<> destroy() override;

    QCoro::Task<> sendMessage(QString chatKey, Json message,
                              std::optional<QString> messageKey = std::nullopt) override;
    QCoro::Task<> sendMessageRobot(QString chatKey, Json message) override;
    QCoro::Task<> createMessage(QString chatKey, QString messageKey, Json message) override;
    QCoro::Task<> updateMessage(QString chatKey, QString messageKey, Json message) override;
    QCoro::Task<> updateChat(QString chatKey, Json fields) override;
    QCoro::Task<> connectOperator(QString chatKey, QString userKey, QStringList operators) override;
    QCoro::Task<> disconnectOperator(QString chatKey, QString userKey,
                                     QStringList operators) override;
    QCoro::Task<> setChatStarted(QString chatKey) override;
    QCoro::Task<> leaveChatChannel(QString chatKey) override;
    QCoro::Task<OrderedMap<QString, fire::Message>> getChatMessages(
        QString chatKey, std::optional<QString> lastMessageId = std::nullopt) override;
    QCoro::Task<> onChatMessageCreated(QString chatKey, MessageCallback callback) override;
    QCoro::Task<> onChatMessageUpdated(QString chatKey, MessageCallback callback) override;
    QCoro::Task<> onChatMessageRemoved(QString chatKey, MessageKeyCallback callback) override;
    QCoro::Task<> updateMessagesStatus(QString chatKey, QStringList messageKeys) override;
    QCoro::Task<> setLastMessageUnread(QString chatKey) override;
    QCoro::Task<> sendPrinting(QString chatKey, QString userKey, Json typing) override;
    QCoro::Task<> removePrinting(QString chatKey, QString userKey) override;
    QCoro::Task<> updateUser(QString userKey, Json fields) override;
    QCoro::Task<> removeListeners() override;

    void onClose() override;

    // The account's subtree, e.g. "services/7/accounts/12"; empty before init().
    const QString& servicePath() const { return m_servicePath; }
    // The client, once init() made it; for tests.
    DatabaseClient* client() const { return m_client.get(); }
    // Collection listeners attached and message listeners held, for tests.
    int collectionListenerCount() const;
    int messageListenerCount() const;

    // How long a collection without a first read may take to send its first value.
    static constexpr int kFirstValueTimeoutMs = 60'000;

protected:
    bool dropsListenersWhenDetached() const override { return true; }

private:
    enum Collection {
        Chats,
        Users,
        UserKeys,
        Visitors,
        VisitorKeys,
        QuickAnswers,
        CollectionCount
    };
    enum Change { Added, Changed, Removed };

    QString path(const QString& relative) const;
    QString operatorKey() const;
    bool visitorsEnabled() const;

    QCoro::Task<> _load();
    QCoro::Task<> loadUsers();
    QCoro::Task<> loadUserKeys();
    QCoro::Task<> loadQuickReplies();
    QCoro::Task<> loadChats();
    QCoro::Task<> loadVisitors();
    QCoro::Task<> loadVisitorKeys();
    // Reads a collection once; null when it holds nothing.
    QCoro::Task<ParsedJson> readOnce(QString relative);
    // Waits until the collection's listener has reported its first value.
    QCoro::Task<> firstValue(QString collection);
    void settle(const QString& collection, const QString& error = {});

    void attach(Collection collection, Change change, ListenerRegistration registration);
    void closeChatMessageListeners(const std::optional<QString>& chatKey = std::nullopt);
    // Writes without anyone waiting; a failure goes to the crash guard.
    void startUnawaited(QCoro::Task<> work, const char* what);
    QCoro::Task<> updateLastMessageIfLatest(QString chatKey, QString messageKey, Json message);
    QCoro::Task<> writeOperators(QString chatKey, QString userKey, bool join);

    std::optional<DatabaseClientOptions> m_clientOptions;
    std::unique_ptr<DatabaseClient> m_client;
    QString m_servicePath;
    std::optional<ListenerRegistration> m_collections[CollectionCount][3];
    std::map<QString, ListenerRegistration> m_messageAdded;
    std::map<QString, ListenerRegistration> m_messageChanged;
    std::map<QString, ListenerRegistration> m_messageRemoved;
    QSet<QString> m_settled;
    QHash<QString, QString> m_failed;
    std::map<QString, WaitList> m_firstValueWaiters;
    bool m_loaded = false;
};
