#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/Json.h"
#include "domains/chat/resources/ChatRepository.h"

class ApiProvider;
class AppSession;
class DbService;
class EventBus;

// The REST API refused an action on a chat. The message is the translated text for the
// operator ("loading_error"), so a caller can show it as the action's error as it is.
class PARLORA_APP_EXPORT ChatActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The chat that an action needs is not in the store (any more).
class PARLORA_APP_EXPORT ChatNotStoredError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How an action that asks the REST API first ended when it did not fail: carried out, or not
// carried out because the API gave no answer at all. Only `Success` earns a success toast.
enum class ChatActionOutcome { Success, NoAnswer };

// What the signed-in operator can do to one chat: join, leave, invite a colleague, mark it as
// needing no answer, close it, hand it to the CRM, block or unblock the visitor, and announce
// typing. The store decides where the changes go (the realtime database or the chat server);
// the REST API acts first where the service needs it. It shows nothing itself: its callers
// show toasts and loaders.
//
// Every operation reads the chat afresh from the store. Operations that need the chat throw
// ChatNotStoredError when it is not stored; the queries answer as for an empty chat.
// Join, leave, close and no-answer ignore a second call while the first one runs, so a double
// click writes one system message, not two. An operation still running when the controller
// goes away finishes its writes and touches nothing of the controller afterwards.
class PARLORA_APP_EXPORT ChatController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // `dbService` null: the store registered under "db"; `session` null: the registered
    // AppController; `api` null: the registered REST client.
    explicit ChatController(QString chatKey, DbService* dbService = nullptr,
                            AppSession* session = nullptr, ApiProvider* api = nullptr,
                            QObject* parent = nullptr);
    ~ChatController() override;

    const QString& chatKey() const { return m_chatKey; }
    DbService* dbService() const;
    // Whether join, leave, close or no-answer is under way.
    bool busy() const { return m_running != 0; }

    // Queries.
    bool checkUserIsJoined() const;
    bool visitorIsBlocked() const;
    bool checkNoAnswerRequired() const;
    bool visitorChatIsOnline() const;
    std::optional<fire::User> getChatVisitor() const;
    // The operators of the chat's widget who may be invited: operators only, none already in
    // the chat, in the order of the widget's user keys.
    QList<fire::User> getUserKeysForInvite() const;

    // Actions.
    QCoro::Task<> connectToChat();
    QCoro::Task<> leaveFromChat();
    QCoro::Task<> inviteUser(fire::User user);
    // Throws ChatActionError when the API answers with an error.
    QCoro::Task<ChatActionOutcome> sendCrm(Json fields);
    QCoro::Task<ChatActionOutcome> blockVisitorByIp();
    QCoro::Task<ChatActionOutcome> unblockVisitorByIp();
    QCoro::Task<> doneChat();
    QCoro::Task<> closeChat();
    QCoro::Task<OrderedMap<QString, fire::Message>> getChatMessages();

    // Typing: reported without waiting; a failed report is only logged.
    void sendPrinting(const QString& text);
    // Clears the operator's typing; does nothing while nobody is signed in.
    QCoro::Task<> removePrinting();
    // Stops following the chat's messages (the conversation closes); does not wait.
    void baseUnsubscribe();

signals:
    void busyChanged();

private:
    enum class Action { Join, Leave, Done, Close };
    class RunGuard;

    QString operatorKey() const;
    fire::FireChat storedChat() const;
    QCoro::Task<ChatActionOutcome> blockVisitor(bool blocked);
    bool begin(Action action);
    void end(Action action);

    QPointer<DbService> m_fireDb;
    AppSession* m_session;
    QString m_chatKey;
    ChatRepository m_chatRepository;
    unsigned m_running = 0;  // bits of Action
};
