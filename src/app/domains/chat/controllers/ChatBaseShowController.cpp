/*
 * Runs one live chat conversation: it loads the messages, follows changes to them, marks the
 * visitor's messages read, reports typing, sends text and files, and joins the operator to the
 * chat. The constructor takes the chat and visitor from the store; start() then subscribes to the
 * event bus and loads the messages, and _listenMessages() attaches the store's message callbacks
 * once the load has succeeded. Callbacks and bus events update the message list, the chat and the
 * visitor, and trigger the read marks. Since the controller may close or be destroyed while a
 * coroutine waits, coroutines work on local copies and test a QPointer and m_closed before
 * touching it again. close() is final: m_closed stays set and start() then does nothing.
 */
#include "domains/chat/controllers/ChatBaseShowController.h"

#include <QLoggingCategory>

#include <cmath>

#include "core/async/Detach.h"
#include "core/controllers/LifeCycleController.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/registry/Registry.h"
#include "core/time/Debouncer.h"
#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/events/WindowEvent.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatLeavedEvent.h"
#include "domains/chat/events/ChatReconnectEvent.h"
#include "domains/chat/events/ChatSelectedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"

Q_LOGGING_CATEGORY(lcConversation, "parlora.chat.conversation")

namespace {

// The statuses that end a conversation. _chatUpdatedEvent() compares the old and the new status as
// well, so a repeated update of an ended chat does not leave the screen a second time.
bool isFinished(ChatStatus status) {
    return status == ChatStatus::ended || status == ChatStatus::auto_ended ||
           status == ChatStatus::lost;
}

// The message that shows an uploaded file.
Json fileMessage(const Attachment& attachment, const api::FileUploadResponse& upload) {
    // The reduced image goes under "preview" for an image and under "icon" for other files, which
    // also carry their original name. toStdString() gives UTF-8, so names outside ASCII survive in
    // the JSON.
    Json message = Json::object();
    message["url"] = upload.fullPath().toStdString();
    message["size"] = upload.fileSize();
    if (attachment.type() == AttachmentType::image) {
        message["preview"] = upload.miniPath().toStdString();
        message["type"] = "image";
    } else {
        message["icon"] = upload.miniPath().toStdString();
        message["type"] = "file";
        message["filename"] = upload.fileOriginalName().toStdString();
    }
    return message;
}

Json textMessage(const QString& text) {
    Json message = Json::object();
    message["text"] = text.toStdString();
    message["type"] = "text";
    return message;
}

// Awaits work that nobody waits for and turns a std::exception into a log line, so one failed
// store call does not escape into detach(). The coroutine keeps the pointer `what`, not a copy of
// its text, so callers must pass a string that outlives the work; the callers here pass literals.
QCoro::Task<> logged(QCoro::Task<> work, const char* what) {
    try {
        co_await std::move(work);
    } catch (const std::exception& error) {
        qCInfo(lcConversation) << what << "failed:" << error.what();
    }
}

// The signed-in state that the controller follows: the given one, else the application's.
AppSession& sessionOf(AppSession* given) {
    // Throws when neither a session is given nor an application controller exists, so the
    // constructor can take the address of the result and use its event bus without a null test.
    AppSession* session = given ? given : AppController::to();
    if (!session)
        throw std::logic_error("a chat controller needs the application controller");
    return *session;
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list. m_eventStorage
// reads m_session, m_chatController reads m_chatKey, m_db and m_session, and the debouncers read
// m_time, so those must stay declared before their users. chatKey is moved from, so later
// initialisers use m_chatKey. Nothing is subscribed yet; that waits for start().
ChatBaseShowController::ChatBaseShowController(QString chatKey,
                                               const ChatShowDependencies& dependencies,
                                               QObject* parent)
    : QObject(parent)
    , m_db(dependencies.db ? dependencies.db
                           : Registry::instance().find<DbService>(DbService::kRegistryTag))
    , m_session(&sessionOf(dependencies.session))
    , m_lifeCycle(dependencies.lifeCycle ? dependencies.lifeCycle
                                         : Registry::instance().find<LifeCycleController>())
    , m_feedback(dependencies.feedback)
    , m_time(dependencies.time ? *dependencies.time : TimeSource::system())
    , m_api(dependencies.api)
    , m_chatKey(std::move(chatKey))
    , m_chatRepository(dependencies.api)
    , m_eventStorage(m_session->eventBus())
    , m_chatController(new ChatController(m_chatKey, m_db, m_session, dependencies.api, this))
    , m_messages(new MessageListModel(this))
    , m_attachments(new AttachmentListModel(this))
    , m_typingDebouncer(new Debouncer(m_time, kTypingDelayMs, this))
    , m_stopTypingDebouncer(new Debouncer(m_time, kStopTypingDelayMs, this)) {
    // The chat may not be stored yet (a chat opened the moment it was created): it is taken
    // from its first ChatUpdatedEvent then.
    if (m_db) {
        m_chat = m_db->getChat(m_chatKey);
        if (m_chat)
            m_visitorUser = m_db->getUser(m_chat->visitor());
    }
}

DbService* ChatBaseShowController::db() const {
    return m_db;
}

// Closing here still works because the child objects, among them m_chatController and the
// debouncers, are deleted later, by the QObject base destructor.
ChatBaseShowController::~ChatBaseShowController() {
    if (!m_closed)
        close();
}

Feedback* ChatBaseShowController::feedback() const {
    return m_feedback ? m_feedback.data() : Feedback::instance();
}

// Empty when there is no session, no app data or no key for the user.
QString ChatBaseShowController::operatorKey() const {
    const AppData* appData = m_session ? m_session->appData() : nullptr;
    return appData ? appData->user().key().value_or(QString()) : QString();
}

// ---- observable state ----

void ChatBaseShowController::setLoading(bool loading, bool failed) {
    // Both flags share one signal, so a change of the failure flag alone is announced too.
    if (m_loading == loading && m_loadFailed == failed)
        return;
    m_loading = loading;
    m_loadFailed = failed;
    emit loadingChanged();
}

void ChatBaseShowController::setSending(bool sending) {
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void ChatBaseShowController::setChat(const std::optional<fire::FireChat>& chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    emit chatChanged();
}

void ChatBaseShowController::setVisitorUser(const std::optional<fire::User>& user) {
    if (m_visitorUser == user)
        return;
    m_visitorUser = user;
    emit visitorUserChanged();
}

// The equality test keeps an unchanged text from restarting the typing delay. send() also goes
// through here when it empties or restores the composer, so the flag and the typing logic follow
// those changes as well.
void ChatBaseShowController::setCommentText(const QString& text) {
    if (m_commentText == text)
        return;
    m_commentText = text;
    emit commentTextChanged();
    _commentListener();
}

void ChatBaseShowController::setHasCommentText(bool value) {
    if (m_hasCommentText == value)
        return;
    m_hasCommentText = value;
    emit hasCommentTextChanged();
}

void ChatBaseShowController::setShowFastMessages(bool value) {
    if (m_showFastMessages == value)
        return;
    m_showFastMessages = value;
    emit showFastMessagesChanged();
}

void ChatBaseShowController::setEditMessageKey(const QString& key) {
    if (m_editMessageKey == key)
        return;
    m_editMessageKey = key;
    emit editMessageKeyChanged();
}

void ChatBaseShowController::setEditMessageText(const QString& text) {
    if (m_editMessageText == text)
        return;
    m_editMessageText = text;
    emit editMessageTextChanged();
}

void ChatBaseShowController::addAttachment(const QString& name, const QString& path, bool image) {
    m_attachments->append(
        Attachment(name, path, image ? AttachmentType::image : AttachmentType::doc));
}

// ---- start and close ----

QCoro::Task<> ChatBaseShowController::start() {
    // The flag is set before the first wait, so a second call made while the messages load returns
    // at once instead of subscribing twice. The bus is subscribed before loading, so chat updates
    // that arrive during the load are not missed.
    if (m_started || m_closed)
        co_return;
    m_started = true;
    _initNotifications();
    auto load = _loadMessages();
    co_await std::move(load);
}

// Accepted only after a load that failed. Such a load never reached _listenMessages(), so the
// retry attaches the message callbacks for the first time.
void ChatBaseShowController::reload() {
    if (m_closed || !m_loadFailed)
        return;
    detach(_loadMessages(), "ChatBaseShowController::reload");
}

void ChatBaseShowController::_initNotifications() {
    m_eventStorage.on<ChatUpdatedEvent>(
        [this](const ChatUpdatedEvent& e) { _chatUpdatedEvent(e); });
    // A chat opened before the store had it arrives as a new chat.
    m_eventStorage.on<ChatCreatedEvent>([this](const ChatCreatedEvent& e) {
        // New chats of other visitors arrive here too; the key test in _chatUpdatedEvent() drops
        // them. Once a chat is held, this event is ignored and updates come through
        // ChatUpdatedEvent.
        if (!m_chat)
            _chatUpdatedEvent(ChatUpdatedEvent{e.chat, std::nullopt, false});
    });
    m_eventStorage.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent& e) {
        // Falls back to the visitor key stored in the chat, so a visitor who was not in the store
        // when the chat was taken is still picked up from a later event. With neither known the
        // key is empty and the event is ignored.
        const QString visitorKey = m_visitorUser ? m_visitorUser->key().value_or(QString())
                                                 : (m_chat ? m_chat->visitor() : QString());
        if (!visitorKey.isEmpty() && e.user.key() == visitorKey)
            setVisitorUser(e.user);
    });
    m_eventStorage.on<ChatReconnectEvent>([this](const ChatReconnectEvent&) {
        // Only a conversation that follows its messages has something to catch up on.
        if (m_listening)
            detach(_doLoadMessages(), "ChatBaseShowController::_doLoadMessages");
    });
    m_eventStorage.on<ChatLeavedEvent>([this](const ChatLeavedEvent& e) {
        if (e.chat.key() == m_chatKey)
            onLeaved();
    });
    m_eventStorage.on<WindowEvent>([this](const WindowEvent& e) { _windowEvent(e); });
    m_eventStorage.on<ChatSelectedEvent>([this](const ChatSelectedEvent& e) {
        if (e.chatKey == m_chatKey)
            _readAllVisitorMessages();
    });
}

// Joins the chat's channel, fetches the messages, and only then starts listening. A failure in
// either step, or a missing store, ends in the failed state that reload() accepts, with a toast.
QCoro::Task<> ChatBaseShowController::_loadMessages() {
    QPointer<ChatBaseShowController> self(this);
    QPointer<DbService> db = m_db;
    const QString chatKey = m_chatKey;
    setLoading(true);
    try {
        if (!db)
            throw std::runtime_error("no live store");
        auto joined = db->joinChatChannel(chatKey);
        co_await std::move(joined);
        // The store is tested again because it is used once more below; after the second wait only
        // the controller matters. Leaving here keeps the loading flag as it is, since a closed
        // controller has no further use for it.
        if (!self || self->m_closed || !db)
            co_return;
        auto loaded = db->getChatMessages(chatKey);
        const OrderedMap<QString, fire::Message> messages = co_await std::move(loaded);
        if (!self || self->m_closed)
            co_return;
        self->m_messages->putAll(messages);
    } catch (const std::exception& error) {
        // An exception can also arrive after the controller has closed or gone, so the same test
        // comes before any member is used.
        if (!self || self->m_closed)
            co_return;
        qCWarning(lcConversation).noquote()
            << "messages of" << chatKey << "could not be loaded:" << error.what();
        self->setLoading(false, true);
        if (auto* feedback = self->feedback())
            feedback->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
        co_return;
    }
    self->_listenMessages();
}

void ChatBaseShowController::_listenMessages() {
    if (!m_listening && m_db) {
        // Set before subscribing and never cleared here, so the three callbacks are attached once.
        // It also tells the reconnect handler and _chatUpdatedEvent() that the messages have been
        // loaded.
        m_listening = true;
        // The store may call these after this controller is gone (an answer already on its
        // way when the conversation closed): they hold a QPointer and then do nothing.
        QPointer<ChatBaseShowController> self(this);
        detach(logged(m_db->onChatMessageCreated(m_chatKey,
                                                 [self](const fire::Message& message) {
                                                     if (self && !self->m_closed)
                                                         self->onMessageCreated(message);
                                                 }),
                      "listening to new messages"),
               "onChatMessageCreated");
        detach(logged(m_db->onChatMessageUpdated(m_chatKey,
                                                 [self](const fire::Message& message) {
                                                     if (self && !self->m_closed)
                                                         self->onMessageUpdated(message);
                                                 }),
                      "listening to changed messages"),
               "onChatMessageUpdated");
        detach(logged(m_db->onChatMessageRemoved(m_chatKey,
                                                 [self](const QString& key) {
                                                     if (self && !self->m_closed)
                                                         self->onMessageRemoved(key);
                                                 }),
                      "listening to removed messages"),
               "onChatMessageRemoved");
    }
    // Marks what was loaded, and must come before the loading ends: onMessageCreated() does not
    // mark messages while m_loading is set, so one delivered during the subscription is covered by
    // this sweep.
    _readAllVisitorMessages();
    setLoading(false);
}

void ChatBaseShowController::close() {
    if (m_closed)
        return;
    // Set first, so that anything the following calls set off already finds the controller closed
    // and a second close() returns early.
    m_closed = true;
    m_chatController->baseUnsubscribe();
    m_eventStorage.offAll();
    // A debouncer that fired later would report typing again, or clear it through
    // m_chatController, after the conversation has ended. The typing mark is cleared below
    // instead, directly through the store.
    m_typingDebouncer->cancel();
    m_stopTypingDebouncer->cancel();
    // Cleared on copies: nothing of this controller is touched once it has gone.
    const AppData* appData = m_session ? m_session->appData() : nullptr;
    if (m_db && appData)
        detach(logged(m_db->removePrinting(m_chatKey, appData->user().key().value_or(QString())),
                      "clearing typing"),
               "ChatBaseShowController::close");
}

// ---- messages ----

void ChatBaseShowController::onMessageCreated(const fire::Message& message) {
    // The list is keyed by message key, so a message without one could be neither updated nor
    // removed later.
    const QString key = message.key().value_or(QString());
    if (key.isEmpty()) {
        qCWarning(lcConversation) << "a new message without a key is skipped";
        return;
    }
    m_messages->put(key, message);
    if (!m_loading)
        _checkVisitorMessage(message);
    emit jumpToNewest();
}

void ChatBaseShowController::onMessageUpdated(const fire::Message& message) {
    const QString key = message.key().value_or(QString());
    if (key.isEmpty()) {
        qCWarning(lcConversation) << "a changed message without a key is skipped";
        return;
    }
    m_messages->put(key, message);
}

void ChatBaseShowController::onMessageRemoved(const QString& key) {
    m_messages->remove(key);
}

// Fetches what was missed while the connection was down, counting from the newest message that has
// a server id. A failure is only logged: the messages already shown stay, and the next reconnect
// tries again.
QCoro::Task<> ChatBaseShowController::_doLoadMessages() {
    QPointer<ChatBaseShowController> self(this);
    QPointer<DbService> db = m_db;
    const QString chatKey = m_chatKey;
    // The newest loaded message that the server numbered; of equal times, the later one.
    std::optional<qint64> newestId;
    qint64 newestAt = 0;
    for (const auto& [key, message] : m_messages->messages()) {
        if (!message.id())
            continue;
        const qint64 sentAt = message.sentAt().value_or(0);
        // Newest goes by time, not by id. With id 12 sent at 90, then id 7 and id 9 both sent at
        // 100, the result is 9: 100 beats 90, and the later of equal times replaces the earlier. A
        // message without a time counts as 0.
        if (!newestId || sentAt >= newestAt) {
            newestId = message.id();
            newestAt = sentAt;
        }
    }
    if (!db)
        co_return;
    // Without a numbered message there is nothing to count from: everything is fetched.
    std::optional<QString> lastMessageId;
    if (newestId)
        lastMessageId = QString::number(*newestId);
    auto loading = db->getChatMessages(chatKey, lastMessageId);
    OrderedMap<QString, fire::Message> missed;
    try {
        missed = co_await std::move(loading);
    } catch (const std::exception& error) {
        qCInfo(lcConversation) << "catching up failed:" << error.what();
        co_return;
    }
    // Tested after the wait, because the conversation may have closed while the answer was on its
    // way.
    if (self && !self->m_closed)
        self->m_messages->putAll(missed);
}

// ---- read marks ----

bool ChatBaseShowController::isVisitorMessage(const fire::Message& message) const {
    // A sender the store does not know is not taken for a visitor, so such a message gets no read
    // mark.
    if (!m_db)
        return false;
    const auto sender = m_db->getUser(message.sender());
    return sender && sender->role() == UserRole::visitor;
}

// False until the chat is known and while it has no operators value, so an operator who only looks
// at a chat without having joined leaves its messages unread.
bool ChatBaseShowController::operatorIsInChat() const {
    return m_chat && m_chat->operators() && m_chat->operators()->contains(operatorKey());
}

// Without a life cycle object the application counts as not resumed, and then no message is marked
// read.
bool ChatBaseShowController::applicationResumed() const {
    return m_lifeCycle && m_lifeCycle->isResumed();
}

void ChatBaseShowController::_checkVisitorMessage(const fire::Message& message) {
    if (isOnScreen() && isVisitorMessage(message))
        _setMessageRead({message.key().value_or(QString())});
}

// Collects the visitor messages not yet read and marks them in one store call. An empty result
// makes no call, and then the chat's last message is not touched either.
void ChatBaseShowController::_readAllVisitorMessages() {
    QStringList keys;
    for (const auto& [key, message] : m_messages->messages())
        if (message.status() != MessageStatus::read && isVisitorMessage(message))
            keys << key;
    if (!keys.isEmpty())
        _setMessageRead(keys, true);
}

// Marks messages only while the operator belongs to the chat, the application is resumed and its
// window has focus. Keys refused here are not queued: the messages keep their status in the list,
// so a later _readAllVisitorMessages(), for instance on focus, finds them again.
void ChatBaseShowController::_setMessageRead(const QStringList& keys, bool readLastMessage) {
    if (!m_db || !operatorIsInChat() || !applicationResumed() || !m_windowFocused)
        return;
    detach(logged(m_db->updateMessagesStatus(m_chatKey, keys), "read marks"),
           "ChatBaseShowController::_setMessageRead");
    if (readLastMessage)
        _readLastMessage();
}

void ChatBaseShowController::_readLastMessage() {
    // The chat keeps its own copy of the last message with its own status, so this is handled
    // apart from the messages in the list. A last message that is already read, or that did not
    // come from a visitor, is left alone.
    if (!m_db || !m_windowFocused || !m_chat || !m_chat->lastMessage())
        return;
    const fire::LastMessage& last = *m_chat->lastMessage();
    if (last.status() == MessageStatus::read)
        return;
    const auto sender = m_db->getUser(last.sender());
    if (!sender || sender->role() != UserRole::visitor)
        return;
    detach(logged(m_db->setLastMessageUnread(m_chatKey), "reading the last message"),
           "ChatBaseShowController::_readLastMessage");
}

// ---- events ----

void ChatBaseShowController::_chatUpdatedEvent(const ChatUpdatedEvent& event) {
    // An archived chat's store speaks for the history screen, not for a live conversation.
    if (event.fromHistory || event.chat.key() != m_chatKey)
        return;
    const fire::FireChat& chat = event.chat;
    // First sight of the chat. Read marks need m_chat to know whether the operator belongs to it,
    // so a sweep made earlier had no effect and is repeated here. While the messages still load it
    // is left to _listenMessages().
    if (!m_chat) {
        setChat(chat);
        if (!m_visitorUser && m_db)
            setVisitorUser(m_db->getUser(chat.visitor()));
        if (m_listening && !m_loading)
            _readAllVisitorMessages();
        return;
    }
    // Must run before setChat(), which would overwrite the old status. A step from ended to ended
    // does nothing, while one from ended to auto_ended counts as a change.
    if (isFinished(chat.status()) && chat.status() != m_chat->status() && isOnScreen())
        backToList();
    // Going back to the list may have closed this controller, and a closed one takes no more
    // updates.
    if (m_closed)
        return;
    setChat(chat);
    if (isOnScreen() && m_chatController->checkUserIsJoined())
        _readLastMessage();
}

void ChatBaseShowController::_windowEvent(const WindowEvent& event) {
    if (event.eventName == QLatin1String("focus")) {
        // Set before the sweep, because _setMessageRead() refuses to mark anything while the
        // window counts as unfocused. Other event names leave the flag as it was.
        m_windowFocused = true;
        if (isOnScreen())
            _readAllVisitorMessages();
    } else if (event.eventName == QLatin1String("blur")) {
        m_windowFocused = false;
    }
}

// ---- typing ----

void ChatBaseShowController::_commentListener() {
    if (m_closed)
        return;
    setHasCommentText(!m_commentText.isEmpty());
    // The text is tested when the delay ends, not when it starts: if send() or the operator has
    // emptied the composer by then, no typing is reported.
    m_typingDebouncer->call([this] {
        if (!m_commentText.isEmpty())
            printing(m_commentText);
    });
}

// Reports the text, then schedules the removal of the typing mark after kStopTypingDelayMs, so the
// mark does not stay when the operator stops typing without sending.
void ChatBaseShowController::printing(const QString& text) {
    if (m_closed)
        return;
    m_chatController->sendPrinting(text);
    m_stopTypingDebouncer->call([this] {
        detach(logged(m_chatController->removePrinting(), "clearing typing"),
               "ChatBaseShowController::printing");
    });
}

// ---- sending ----

void ChatBaseShowController::sendFromScreen() {
    detach(send(), "ChatBaseShowController::send");
}

// Sends the files one after another, then the text. The result is true only if no store call
// failed and no file failed to upload for the first time. A second call while one is running
// returns false.
QCoro::Task<bool> ChatBaseShowController::send() {
    if (m_sending || m_closed)
        co_return false;
    QPointer<ChatBaseShowController> self(this);
    QPointer<DbService> db = m_db;
    const QString chatKey = m_chatKey;
    // What the operator sends is what the composer held at the press: an edit chosen or
    // text typed while the files upload belongs to the next send.
    const QString text = m_commentText;
    const QString editKey = m_editMessageKey;
    const QList<AttachmentListModel::Entry> files = m_attachments->entries();
    setSending(true);
    // Clears the typing mark at the press instead of waiting for the stop delay; the send does not
    // wait for the answer.
    detach(logged(m_chatController->removePrinting(), "clearing typing"),
           "ChatBaseShowController::send");

    bool failed = false;
    bool newUploadFailure = false;
    LoaderHandle loader;
    if (!files.isEmpty()) {
        if (auto* feedback = this->feedback())
            loader = feedback->screenLoader();
    }
    for (const auto& entry : files) {
        // Read from the copy taken at the press, so it tells about earlier sends. First press: the
        // upload fails, failedBefore is false, and the text is held back. Second press with the
        // same file failing again: failedBefore is true, newUploadFailure stays false, and the
        // text goes out.
        const bool failedBefore = entry.error.has_value();
        std::optional<api::FileUploadResponse> upload;
        // Each file in the strip shows how far it has gone, in whole percents.
        self->m_attachments->setProgress(entry.id, 0.0);
        QPointer<AttachmentListModel> strip = self->m_attachments;
        const quint64 id = entry.id;
        // The fraction is rounded down to whole percents: 1234 of 5000 bytes is 24.68 percent and
        // shows as 0.24, and 4999 of 5000 shows 0.99, so 1.0 appears only when everything is sent.
        // A total of 0 or less is skipped, which also avoids dividing by zero. The callback holds
        // the list and the id, not the controller.
        auto uploading = uploadFile(entry.attachment, [strip, id](qint64 sent, qint64 total) {
            if (strip && total > 0)
                strip->setProgress(id, std::floor(100.0 * double(sent) / double(total)) / 100.0);
        });
        upload = co_await std::move(uploading);
        if (!self || self->m_closed)
            co_return false;
        // An empty progress takes the entry out of the uploading state, whatever the outcome.
        self->m_attachments->setProgress(entry.id, std::nullopt);
        if (!upload) {
            self->m_attachments->setError(entry.id, LocaleKeys::loadingError());
            // A failed upload does not stop the loop; the remaining files are still tried.
            newUploadFailure = newUploadFailure || !failedBefore;
            continue;
        }
        try {
            if (!db)
                throw std::runtime_error("no live store");
            auto sent = db->sendMessage(chatKey, fileMessage(entry.attachment, *upload));
            co_await std::move(sent);
        } catch (const std::exception& error) {
            qCWarning(lcConversation) << "a file message could not be sent:" << error.what();
            failed = true;
        }
        if (!self || self->m_closed)
            co_return false;
        // A failed store call, unlike a failed upload, stops the send: this file and those after
        // it stay in the strip, and the text is not sent. The next send uploads this file again.
        if (failed) {
            self->m_attachments->setError(entry.id, LocaleKeys::error());
            break;
        }
        // Removed by id, not by position, since the strip may have changed during the waits.
        self->m_attachments->removeId(entry.id);
    }
    self->setHasCommentText(false);

    // A file that failed for the first time holds the text back, so that the two are not
    // separated; sending again sends the text whatever the file does.
    if (!failed && !newUploadFailure && !text.trimmed().isEmpty()) {
        // Emptied before sending; anything typed after the press stays.
        if (self->m_commentText.startsWith(text))
            self->setCommentText(self->m_commentText.mid(text.size()));
        // The sent text has been cut from the front of the composer: after sending "Hi" with "
        // there" typed meanwhile, " there" stays. The key is passed on only if an edit was chosen
        // at the press.
        std::optional<QString> messageKey;
        if (!editKey.isEmpty())
            messageKey = editKey;
        try {
            if (!db)
                throw std::runtime_error("no live store");
            auto sent = db->sendMessage(chatKey, textMessage(text), messageKey);
            co_await std::move(sent);
        } catch (const std::exception& error) {
            qCWarning(lcConversation) << "a text message could not be sent:" << error.what();
            failed = true;
        }
        if (!self || self->m_closed)
            co_return false;
        if (failed) {
            // Back where it was; what was typed meanwhile follows it.
            const QString typed = self->m_commentText;
            // With "Hi" refused and "Bob" typed meanwhile, the composer holds "Hi", a line break
            // and "Bob", so neither text is lost.
            self->setCommentText(typed.isEmpty() ? text : text + u'\n' + typed);
        }
    } else if (newUploadFailure && !text.trimmed().isEmpty()) {
        // The flag was lowered above, but the held-back text is still in the composer, so the flag
        // is set from it again.
        self->setHasCommentText(!self->m_commentText.isEmpty());
    }
    loader.close();
    if (failed) {
        if (auto* feedback = self->feedback())
            feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    }
    self->setSending(false);
    co_return !failed && !newUploadFailure;
}

// Gives the server's answer, or nothing if the chat is unknown or the upload failed. The
// attachment and the callback are taken by value, so they live as long as the coroutine does.
QCoro::Task<std::optional<api::FileUploadResponse>> ChatBaseShowController::uploadFile(
    Attachment attachment, UploadProgress progress) {
    QPointer<ChatBaseShowController> self(this);
    const qint64 apiId = m_chat ? m_chat->apiId() : 0;
    if (!m_chat)
        co_return std::nullopt;
    // A copy, so the request does not depend on the controller, which may be gone before the
    // answer. `self` is needed only for the toast.
    ChatRepository repository = m_chatRepository;
    DataResponse<api::FileUploadResponse> answer;
    try {
        auto call = repository.uploadFile(apiId, std::move(attachment), std::move(progress));
        answer = co_await std::move(call);
    } catch (const std::exception& error) {
        // An unreadable file or an answer that cannot be read.
        qCWarning(lcConversation) << "upload failed:" << error.what();
        // Sends an exception down the same path as a refused upload: a toast and an empty result.
        // A success without data ends there too, while a connectivity error gets no toast here.
        answer.status = Status::Error;
    }
    if (answer.status == Status::Success && answer.data)
        co_return answer.data;
    if (answer.status != Status::ConnectivityError && self) {
        if (auto* feedback = self->feedback())
            feedback->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ChatBaseShowController::sendEmail() {
    if (!m_chat)
        co_return false;
    // Nothing of the controller is read after the wait, so the copied repository is enough and no
    // QPointer is needed.
    ChatRepository repository = m_chatRepository;
    try {
        auto call = repository.sendToEmail(m_chat->apiId(), m_commentText);
        const DataResponse<bool> answer = co_await std::move(call);
        co_return answer.status == Status::Success;
    } catch (const std::exception& error) {
        qCWarning(lcConversation) << "mailing failed:" << error.what();
        co_return false;
    }
}

// ---- joining ----

void ChatBaseShowController::connectChatFromScreen() {
    detach(connectChatRequest(), "ChatBaseShowController::connectChatRequest");
}

// Asks the server to connect the operator and, if it agrees, joins through the chat controller.
// m_joining blocks a second request until this one ends; a request that fails shows a toast and
// can be repeated.
QCoro::Task<bool> ChatBaseShowController::connectChatRequest() {
    if (m_joining || m_closed || m_chatController->checkUserIsJoined())
        co_return false;
    if (!m_chat) {
        if (auto* feedback = this->feedback())
            feedback->dToastError(LocaleKeys::error());
        co_return false;
    }
    QPointer<ChatBaseShowController> self(this);
    // Held apart from the controller, so the outcome is still shown if the controller goes away
    // during the request.
    QPointer<Feedback> feedback = this->feedback();
    QPointer<ChatController> chatController = m_chatController;
    m_joining = true;
    const qint64 apiId = m_chat->apiId();
    // True only when the chat has no operators value at all; a list that is present but empty
    // counts as false.
    const bool firstOperator = !m_chat->operators().has_value();
    const AppData* appData = m_session ? m_session->appData() : nullptr;
    const qint64 accountId = appData ? appData->user().accountId() : 0;
    ChatRepository repository = m_chatRepository;

    LoaderHandle loader;
    if (feedback)
        loader = feedback->screenLoader();
    std::optional<QString> errorTitle;
    std::optional<QString> errorSubtitle;
    bool joined = false;
    try {
        auto call = repository.firstConnect(apiId, firstOperator, accountId);
        const DataResponse<api::ChatConnectResponse> answer = co_await std::move(call);
        if (answer.status == Status::Success && answer.data && answer.data->success()) {
            if (answer.data->info() && feedback)
                feedback->toast(*answer.data->info(), std::nullopt, ToastTypes::success);
            if (chatController) {
                auto connecting = chatController->connectToChat();
                co_await std::move(connecting);
                // Set only after connectToChat() has finished. If that call throws, the result
                // stays false and the error toast appears, even though the server had accepted the
                // request.
                joined = true;
            }
        } else if (answer.status == Status::Success) {
            // The server answered but refused: its own explanation is shown if it gave one,
            // otherwise the general error text.
            errorTitle =
                answer.data && answer.data->info() ? *answer.data->info() : LocaleKeys::error();
        } else if (answer.status != Status::ConnectivityError) {
            errorTitle = LocaleKeys::loadingError();
            errorSubtitle = LocaleKeys::tryLater();
        }
    } catch (const std::exception& error) {
        qCWarning(lcConversation) << "joining failed:" << error.what();
        errorTitle = LocaleKeys::error();
    }
    loader.close();
    if (errorTitle && feedback)
        feedback->toast(*errorTitle, errorSubtitle, ToastTypes::error);
    if (self)
        self->m_joining = false;
    co_return joined;
}
