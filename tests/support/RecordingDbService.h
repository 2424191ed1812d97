#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

#include "core/infrastructure/firebase/service/DbService.h"

// A live store whose backend operations only record themselves, one line each, in call order:
// "<operation> <arguments>", maps as compact JSON. Tests fill the store through its public
// store operations, script the message loads, hold an operation until released, make one fail,
// and call the message callbacks the way a backend does.
class RecordingDbService : public DbService {
    Q_OBJECT

public:
    using DbService::DbService;

    // Stores a user or chat without events (as a backend's first load does).
    void seedUser(const fire::User& user) { addUserWithoutEvents(user); }
    void seedChat(const fire::FireChat& chat) { addChatWithoutEvents(chat); }

    QStringList calls;
    // getChatMessages answers: by "chatKey" without a last id, by "chatKey@lastId" with one.
    QHash<QString, OrderedMap<QString, fire::Message>> messageAnswers;
    // Operations (by name) that throw std::runtime_error instead of completing.
    QSet<QString> failing;
    // Operations (by name) that wait for release() before completing.
    QSet<QString> held;
    bool fieldPaths = true;

    MessageCallback created;
    MessageCallback updated;
    MessageKeyCallback removed;
    QString listenedChat;

    // Lets every held operation complete.
    void release() { emit released(); }
    int waiting() const { return m_waiting; }
    // The calls since the last take.
    QStringList take() {
        QStringList out = calls;
        calls.clear();
        return out;
    }

    QCoro::Task<> sendMessage(QString chatKey, Json message,
                              std::optional<QString> messageKey) override;
    QCoro::Task<> sendMessageRobot(QString chatKey, Json message) override;
    QCoro::Task<> updateChat(QString chatKey, Json fields) override;
    QCoro::Task<> connectOperator(QString chatKey, QString userKey, QStringList operators) override;
    QCoro::Task<> disconnectOperator(QString chatKey, QString userKey,
                                     QStringList operators) override;
    QCoro::Task<> setChatStarted(QString chatKey) override;
    QCoro::Task<> joinChatChannel(QString chatKey) override;
    QCoro::Task<> leaveChatChannel(QString chatKey) override;
    QCoro::Task<OrderedMap<QString, fire::Message>> getChatMessages(
        QString chatKey, std::optional<QString> lastMessageId) override;
    QCoro::Task<> onChatMessageCreated(QString chatKey, MessageCallback callback) override;
    QCoro::Task<> onChatMessageUpdated(QString chatKey, MessageCallback callback) override;
    QCoro::Task<> onChatMessageRemoved(QString chatKey, MessageKeyCallback callback) override;
    QCoro::Task<> updateMessagesStatus(QString chatKey, QStringList messageKeys) override;
    QCoro::Task<> setLastMessageUnread(QString chatKey) override;
    QCoro::Task<> sendPrinting(QString chatKey, QString userKey, Json typing) override;
    QCoro::Task<> removePrinting(QString chatKey, QString userKey) override;
    bool updatesFieldPaths() const override { return fieldPaths; }

signals:
    void released();

private:
    // Records the call, then waits when the operation is held and throws when it fails.
    QCoro::Task<> step(QString operation, QString line);

    int m_waiting = 0;
};
