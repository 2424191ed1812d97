/*
 * Runs two coroutines against ChatRepository: one reads an archived chat, the other continues it
 * as a live one. The answer of a load goes through apply(), which fills the private store, then
 * the message models, and last builds the info panel on both. Each coroutine holds a QPointer to
 * the controller and tests it after its co_await, because the page can close or the object can go
 * while the request runs. m_generation and m_closed decide whether the answer of a load still
 * counts, and m_continuing admits one continuation at a time.
 */
#include "screens_desktop/history/show/DHistoryShowController.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

#include "core/async/Detach.h"
#include "core/event_bus/EventBus.h"
#include "core/http/ApiProvider.h"
#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "core/language/LocaleKeys.h"
#include "core/time/TimeSource.h"
#include "core/util/date/Date.h"
#include "core/util/feedback/Feedback.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ShowChatEvent.h"
#include "domains/chat/resources/ChatRepository.h"
#include "screens_desktop/chat/show/models/MessageTexts.h"

Q_LOGGING_CATEGORY(lcHistoryShow, "parlora.history.show")

namespace {

// An empty string stands both for a session without app data and for a user without a key.
QString signedInOperatorKey(const AppSession& session) {
    const AppData* data = session.appData();
    return data ? data->user().key().value_or(QString()) : QString();
}

// A key for every message of the answer, unique within it: the message's own key, else its id,
// else its place; a repeated key gets its place added, so no message hides another.
OrderedMap<QString, fire::Message> keyed(const QList<fire::Message>& messages) {
    OrderedMap<QString, fire::Message> result;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const fire::Message& message = messages.at(i);
        QString key = message.key().value_or(QString());
        if (key.isEmpty() && message.id())
            key = QStringLiteral("id:") + QString::number(*message.id());
        // Four messages with key "a", key "a" again, no key but id 7, and neither get "a", "a#1",
        // "id:7" and "#3".
        if (key.isEmpty() || result.contains(key))
            key += u'#' + QString::number(i);
        result.insert(key, message);
    }
    return result;
}

}  // namespace

DHistoryShowController::DHistoryShowController(qint64 chatId, AppSession& session, TimeSource& time,
                                               ApiProvider* api, Feedback* feedback,
                                               QObject* parent)
    : QObject(parent)
    , m_chatId(chatId)
    , m_session(session)
    , m_time(time)
    , m_api(api)
    , m_feedback(feedback)
    , m_store(std::make_unique<LocalDbService>(session, time))
    , m_messages(new MessageListModel(this))
    , m_messageList(new ConversationMessagesModel(this)) {
    m_messageList->setEditable(false);
    m_messageList->setStore(m_store.get(), signedInOperatorKey(session));
    // The date context is taken at each call, not captured once, so a label asked for later is
    // worded from the time of that call.
    m_messageList->setDayLabel([this](const QString& day) {
        return message_texts::dayPill(day, DateContext::current(m_time));
    });
    MessageListModel* source = m_messages;
    m_messageList->setSource(source, [source](const QString& key) { return source->message(key); });
}

DHistoryShowController::~DHistoryShowController() = default;

void DHistoryShowController::onInit() {
    load();
}

void DHistoryShowController::onClose() {
    // Set before the signal below: infoController() returns null from here on, so bindings that
    // read it again on loadChanged let go of the panel. The flag also stops reload() and
    // createIntegrationChat(), and the new generation makes a running load stale.
    m_closed = true;
    ++m_generation;
    // The panel leaves the page now, while its controller still lives (so its bindings never
    // read a deleted one); its subscriptions and any open CRM dialog end here, the object
    // goes with this view.
    if (m_info) {
        m_info->onClose();
        emit loadChanged();
    }
}

bool DHistoryShowController::showContinue() const {
    if (!m_chatInfo || !m_chatInfo->chatIntegrationType())
        return false;
    const QString& type = *m_chatInfo->chatIntegrationType();
    // Any type other than these two gives true, while a chat without a type, or one not loaded
    // yet, has already given false.
    return type != u"amocrm" && type != u"bitrix24";
}

// The registered instance is looked up at each use and may be missing, so both callers test the
// result for null.
Feedback* DHistoryShowController::feedback() const {
    return m_feedback ? m_feedback : Feedback::instance();
}

void DHistoryShowController::reload() {
    // m_firstLoad starts true and stays so until an answer is handled, so this lets a call through
    // only after a failed load, and a second press during the retry does nothing.
    if (m_closed || m_firstLoad || loaded())
        return;
    m_firstLoad = true;
    m_loadFailed = false;
    emit loadChanged();
    load();
}

void DHistoryShowController::load() {
    // The counter rises before the task gets its copy, so the first load runs as generation 1 and
    // a later one makes the earlier copy differ from m_generation.
    detach(loadTask(++m_generation), "loading an archived chat");
}

QCoro::Task<> DHistoryShowController::loadTask(quint64 generation) {
    // After the co_await the controller may be gone, so the code past the try block reaches
    // members through this pointer alone.
    QPointer<DHistoryShowController> self(this);
    std::optional<DataResponse<api::HistoryShowResponse>> answer;
    try {
        ChatRepository repository(m_api);
        auto call = repository.getChatHistory(m_chatId);
        answer = co_await call;
    } catch (const std::exception& error) {
        // An answer the reader rejects is reported like an answer with an error.
        qCWarning(lcHistoryShow) << "the archived chat" << m_chatId
                                 << "could not be read:" << error.what();
    }
    // The null test comes first because the other two read through the pointer. A dropped answer
    // leaves m_firstLoad and the signal alone, since they belong to the newer load or to a page
    // that has closed.
    if (!self || self->m_closed || generation != self->m_generation) {
        qCInfo(lcHistoryShow) << "dropped the answer for an archived chat no longer shown";
        co_return;
    }
    if (answer && answer->isSuccess() && answer->data) {
        self->apply(*answer->data);
    } else {
        self->m_loadFailed = true;
        // A connectivity error sets m_loadFailed without a toast; an exception, which leaves the
        // answer empty, and any other failure show one.
        if (!answer || answer->status != Status::ConnectivityError)
            if (Feedback* feedback = self->feedback())
                feedback->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
    }
    // Cleared after success and failure alike, and signalled once at the end, so that the loading,
    // loaded and failed states change together for the page.
    self->m_firstLoad = false;
    emit self->loadChanged();
}

QList<fire::Message> DHistoryShowController::datedMessages(const QList<fire::Message>& messages,
                                                           std::optional<qint64> chatCreatedAt) {
    // With message times 50, none and 30 and no chat time, the fallback becomes 30 and the second
    // message takes it; a chat time of 20 would win over both. If no time exists at all, the
    // messages pass through unchanged.
    std::optional<qint64> fallback = chatCreatedAt;
    if (!fallback)
        for (const fire::Message& message : messages)
            if (message.sentAt() && (!fallback || *message.sentAt() < *fallback))
                fallback = message.sentAt();
    QList<fire::Message> dated;
    dated.reserve(messages.size());
    for (const fire::Message& message : messages) {
        if (message.sentAt() || !fallback) {
            dated.append(message);
            continue;
        }
        fire::Message::Data data = message.data();
        data.sentAt = fallback;
        dated.append(fire::Message(std::move(data)));
    }
    return dated;
}

fire::FireChat DHistoryShowController::archivedChat(const api::HistoryShowResponse& answer) {
    fire::FireChat::Data data = answer.chat().data();
    // Replaces whatever flag came with the chat; a value other than 1 counts as not blocked.
    data.visitorBlocked = answer.visit().blockedIp() == 1;
    return fire::FireChat(std::move(data));
}

void DHistoryShowController::apply(const api::HistoryShowResponse& answer) {
    m_chatInfo = answer.chatInfo();
    m_visit = answer.visit();
    m_chat = archivedChat(answer);
    // Users and chat enter the store before the models receive anything, so rows built in response
    // can already find them there. The panel comes last because it is given the store, m_chatInfo
    // and m_visit.
    m_store->setUsers(answer.users());
    m_store->setChats({*m_chat});
    m_loadFailed = false;
    m_messageList->setChat(m_chat);
    m_messages->putAll(keyed(datedMessages(answer.chatMessages(), m_chat->createdAt())));
    makeInfoPanel();
}

void DHistoryShowController::makeInfoPanel() {
    if (m_info)
        return;
    DChatInfoController::Dependencies dependencies;
    dependencies.info.store = m_store.get();
    dependencies.info.session = &m_session;
    dependencies.info.feedback = m_feedback;
    dependencies.info.api = m_api;
    dependencies.time = &m_time;
    m_info = std::make_unique<DChatInfoController>(chatKey(), /*historyMode=*/true, dependencies,
                                                   m_chatInfo, m_visit);
    // The unique_ptr owns this object, which has no parent, so the QML engine must not collect it.
    QQmlEngine::setObjectOwnership(m_info.get(), QQmlEngine::CppOwnership);
    // The panel is not in the Registry, so its onInit() and onClose() are called by hand from this
    // class.
    m_info->onInit();
}

void DHistoryShowController::createIntegrationChat() {
    if (m_continuing || m_closed)
        return;
    m_continuing = true;
    detach(continueTask(), "continuing an archived chat");
}

QCoro::Task<> DHistoryShowController::continueTask() {
    QPointer<DHistoryShowController> self(this);
    QPointer<Feedback> feedback = this->feedback();
    // Held in an optional so that the loader can be released as soon as the answer is in, before a
    // toast appears or the chat opens.
    std::optional<LoaderHandle> loader;
    if (feedback)
        loader.emplace(feedback->screenLoader());
    std::optional<DataResponse<api::Chat>> answer;
    try {
        api::CreateIntegrationChatRequest::Data request;
        request.chatId = m_chatId;
        ChatRepository repository(m_api);
        auto call = repository.createIntegrationChat(api::CreateIntegrationChatRequest(request));
        answer = co_await call;
    } catch (const std::exception& error) {
        qCWarning(lcHistoryShow) << "the archived chat" << m_chatId
                                 << "could not be continued:" << error.what();
    }
    loader.reset();
    if (self)
        self->m_continuing = false;
    // A success without a chat to open is as good as a failure.
    const QString key =
        answer && answer->isSuccess() && answer->data ? answer->data->key() : QString();
    if (!key.isEmpty()) {
        // A handler of this event may leave the archived page and delete this controller inside
        // fire(), so nothing of it is touched afterwards. If the page has closed already, the new
        // chat is not opened.
        if (self && !self->m_closed)
            self->m_session.eventBus().fire(ShowChatEvent{key, true});
        co_return;
    }
    // Unlike a failed load, a failed continuation is reported even when the page has closed
    // meanwhile, because only the feedback object is needed here.
    if (!feedback)
        co_return;
    // An exception or a success without a chat key advises trying later, a connectivity error
    // shows the title alone, and any other failure adds the message of the answer.
    if (!answer || answer->isSuccess())
        feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    else if (answer->status == Status::ConnectivityError)
        feedback->dToastError(LocaleKeys::error());
    else
        feedback->dToastError(LocaleKeys::error(), answer->message);
}
