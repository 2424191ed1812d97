#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/chat/controllers/ChatController.h"
#include "domains/chat/controllers/models/AttachmentListModel.h"
#include "domains/chat/controllers/models/MessageListModel.h"
#include "domains/chat/models/responses/FileUploadResponse.h"
#include "domains/chat/resources/ChatRepository.h"

class ApiProvider;
class AppSession;
class DbService;
class Debouncer;
class Feedback;
class LifeCycleController;
class TimeSource;
struct ChatUpdatedEvent;
struct WindowEvent;

// What a conversation controller works with. Every null member means the application's own:
// the store under "db", the registered AppController, LifeCycleController and Feedback, the
// registered REST client and the system clock.
struct ChatShowDependencies {
    DbService* db = nullptr;
    AppSession* session = nullptr;
    LifeCycleController* lifeCycle = nullptr;
    Feedback* feedback = nullptr;
    ApiProvider* api = nullptr;
    TimeSource* time = nullptr;
};

// The screen-independent half of an open conversation: it loads the chat's messages and
// follows them live, marks the visitor's messages read when the operator can really see them
// (a joined operator, the application active, the window focused), sends the operator's
// messages (files first, then text, or an edit), mails the composer text, reports typing and
// lets the operator join a waiting chat. The conversation screen's controller extends it and
// tells which chat is on screen, and what to do when the chat ends or the operator leaves.
//
// One instance per opened chat. start() follows the chat until close(); after close() no
// callback, event or timer reaches it, and a message that arrives for it later is dropped.
class PARLORA_APP_EXPORT ChatBaseShowController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the conversation page")

    Q_PROPERTY(QString chatKey READ chatKey CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadingChanged)
    Q_PROPERTY(MessageListModel* messages READ messages CONSTANT)
    Q_PROPERTY(AttachmentListModel* attachments READ attachments CONSTANT)
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
    Q_PROPERTY(bool hasCommentText READ hasCommentText NOTIFY hasCommentTextChanged)
    Q_PROPERTY(bool showFastMessages READ showFastMessages WRITE setShowFastMessages NOTIFY
                   showFastMessagesChanged)
    Q_PROPERTY(QString editMessageKey READ editMessageKey WRITE setEditMessageKey NOTIFY
                   editMessageKeyChanged)
    Q_PROPERTY(QString editMessageText READ editMessageText WRITE setEditMessageText NOTIFY
                   editMessageTextChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool hasChat READ hasChat NOTIFY chatChanged)

public:
    // Typing reaches the other side this long after the last keystroke of a burst...
    static constexpr int kTypingDelayMs = 500;
    // ...and is cleared this long after the last report.
    static constexpr int kStopTypingDelayMs = 5000;

    ~ChatBaseShowController() override;

    const QString& chatKey() const { return m_chatKey; }
    ChatController* chatController() const { return m_chatController; }
    DbService* db() const;
    // The signed-in state the conversation follows (the chat list's).
    AppSession* session() const { return m_session; }
    // The REST client and clock the conversation uses (null client: the registered one), for
    // the panels beside it.
    ApiProvider* api() const { return m_api; }
    const TimeSource& time() const { return m_time; }
    Feedback* feedback() const;

    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    // Absent until the store holds the chat.
    const std::optional<fire::FireChat>& chat() const { return m_chat; }
    bool hasChat() const { return m_chat.has_value(); }
    const std::optional<fire::User>& visitorUser() const { return m_visitorUser; }
    MessageListModel* messages() const { return m_messages; }
    AttachmentListModel* attachments() const { return m_attachments; }
    const QString& commentText() const { return m_commentText; }
    bool hasCommentText() const { return m_hasCommentText; }
    bool showFastMessages() const { return m_showFastMessages; }
    const QString& editMessageKey() const { return m_editMessageKey; }
    const QString& editMessageText() const { return m_editMessageText; }
    bool windowFocused() const { return m_windowFocused; }
    bool sending() const { return m_sending; }
    bool isClosed() const { return m_closed; }

    // Every change of the composer's text comes through here (typing is reported from it).
    void setCommentText(const QString& text);
    void setHasCommentText(bool value);
    void setShowFastMessages(bool value);
    void setEditMessageKey(const QString& key);
    void setEditMessageText(const QString& text);
    void setVisitorUser(const std::optional<fire::User>& user);
    void setChat(const std::optional<fire::FireChat>& chat);
    Q_INVOKABLE void addAttachment(const QString& name, const QString& path, bool image);

    // Subscribes, loads the messages and follows them. A failed load ends the loading with
    // an error toast and `loadFailed`; reload() tries again.
    QCoro::Task<> start();
    Q_INVOKABLE void reload();
    // Stops everything at once: message listening, subscriptions, debouncers; then clears
    // the operator's typing without waiting.
    void close();

    // Sends the attachments and then the composer text (or the edit). A second call while one
    // runs does nothing. True when everything went out; on a failure the unsent text is back
    // in the composer and the unsent files stay listed.
    QCoro::Task<bool> send();
    // The stored file of an upload, or nothing (an error toast for an error answer).
    // `progress` hears how far the file has gone out.
    QCoro::Task<std::optional<api::FileUploadResponse>> uploadFile(Attachment attachment,
                                                                   UploadProgress progress = {});
    // Mails the composer text to the visitor; true on success. Shows nothing.
    QCoro::Task<bool> sendEmail();
    // Joins the chat through the API, then in the store. True when joined.
    QCoro::Task<bool> connectChatRequest();
    void printing(const QString& text);

    Q_INVOKABLE void sendFromScreen();
    Q_INVOKABLE void connectChatFromScreen();

signals:
    void loadingChanged();
    void chatChanged();
    void visitorUserChanged();
    void commentTextChanged();
    void hasCommentTextChanged();
    void showFastMessagesChanged();
    void editMessageKeyChanged();
    void editMessageTextChanged();
    void sendingChanged();
    // A new message arrived: the list shows the newest one.
    void jumpToNewest();

protected:
    ChatBaseShowController(QString chatKey, const ChatShowDependencies& dependencies,
                           QObject* parent = nullptr);

    // The chat shown now, as the chat list tells.
    virtual QString openedChatKey() const = 0;
    // The chat on screen has just ended.
    virtual void backToList() = 0;
    // The operator has left this chat.
    virtual void onLeaved() = 0;

    bool isOnScreen() const { return openedChatKey() == m_chatKey; }

private:
    void _initNotifications();
    QCoro::Task<> _loadMessages();
    void _listenMessages();
    void onMessageCreated(const fire::Message& message);
    void onMessageUpdated(const fire::Message& message);
    void onMessageRemoved(const QString& key);

    void _chatUpdatedEvent(const ChatUpdatedEvent& event);
    void _windowEvent(const WindowEvent& event);
    QCoro::Task<> _doLoadMessages();

    bool isVisitorMessage(const fire::Message& message) const;
    void _checkVisitorMessage(const fire::Message& message);
    void _readAllVisitorMessages();
    void _setMessageRead(const QStringList& keys, bool readLastMessage = false);
    void _readLastMessage();
    bool operatorIsInChat() const;
    bool applicationResumed() const;
    QString operatorKey() const;

    void _commentListener();
    void setLoading(bool loading, bool failed = false);
    void setSending(bool sending);

    QPointer<DbService> m_db;
    AppSession* m_session;
    QPointer<LifeCycleController> m_lifeCycle;
    QPointer<Feedback> m_feedback;
    TimeSource& m_time;
    ApiProvider* m_api;
    QString m_chatKey;
    ChatRepository m_chatRepository;
    EventStorage m_eventStorage;
    ChatController* m_chatController;
    MessageListModel* m_messages;
    AttachmentListModel* m_attachments;
    Debouncer* m_typingDebouncer;
    Debouncer* m_stopTypingDebouncer;

    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_started = false;
    bool m_listening = false;
    bool m_closed = false;
    bool m_sending = false;
    bool m_joining = false;
    std::optional<fire::FireChat> m_chat;
    std::optional<fire::User> m_visitorUser;
    QString m_commentText;
    bool m_hasCommentText = false;
    bool m_showFastMessages = false;
    QString m_editMessageKey;
    QString m_editMessageText;
    bool m_windowFocused = true;
};
