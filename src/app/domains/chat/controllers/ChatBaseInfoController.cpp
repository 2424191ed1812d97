/*
 * Follows one chat and its visitor, and loads the chat's information from the REST API. start()
 * takes what the store already holds, subscribes to the session's events and then loads at once or
 * waits for the chat to arrive. Event handlers and the loading coroutine write through the
 * setters, which notify listeners. close() ends the subscriptions, and a load still under way then
 * drops its answer.
 */
#include "domains/chat/controllers/ChatBaseInfoController.h"

#include <QLoggingCategory>

#include "core/async/Detach.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/registry/Registry.h"
#include "core/util/feedback/Feedback.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/services/AppService.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"

Q_LOGGING_CATEGORY(lcChatInfo, "parlora.chat.info")

namespace {

// The default check when the dependencies bring none; without an AppService the integration counts
// as disabled.
bool integrationOfAppService(qint64 widgetId) {
    const AppService* appService = AppService::to();
    return appService && appService->integrationIsEnabled(widgetId);
}

api::VisitCustomParam param(const char* name, const QString& value) {
    api::VisitCustomParam::Data data;
    data.param = QString::fromLatin1(name);
    data.value = value;
    return api::VisitCustomParam(std::move(data));
}

// The signed-in state that the controller follows: the given one, else the application's.
AppSession& infoSessionOf(AppSession* given) {
    AppSession* session = given ? given : AppController::to();
    // The session supplies the event bus that the constructor needs, so construction fails here
    // instead of going on with a null pointer.
    if (!session)
        throw std::logic_error("a chat controller needs the application controller");
    return *session;
}

}  // namespace

// Each missing dependency is replaced by the application's own where there is one. m_eventStorage
// is built from m_session, so m_session has to be declared before it in the class: members are
// initialised in declaration order.
ChatBaseInfoController::ChatBaseInfoController(QString chatKey,
                                               const ChatInfoDependencies& dependencies,
                                               QObject* parent)
    : QObject(parent)
    , m_chatKey(std::move(chatKey))
    , m_store(dependencies.store ? dependencies.store
                                 : Registry::instance().find<DbService>(DbService::kRegistryTag))
    , m_session(&infoSessionOf(dependencies.session))
    , m_feedback(dependencies.feedback)
    , m_chatRepository(dependencies.api)
    , m_integrationIsEnabled(dependencies.integrationIsEnabled
                                 ? dependencies.integrationIsEnabled
                                 : std::function<bool(qint64)>(&integrationOfAppService))
    , m_eventStorage(m_session->eventBus()) {}

DbService* ChatBaseInfoController::store() const {
    return m_store;
}

ChatBaseInfoController::~ChatBaseInfoController() {
    close();
}

Feedback* ChatBaseInfoController::feedback() const {
    // Resolved on each call, so the shared instance takes over if the given one has been
    // destroyed.
    return m_feedback ? m_feedback.data() : Feedback::instance();
}

void ChatBaseInfoController::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

// Stays silent for an equal chat, so repeated events do not make listeners refresh.
void ChatBaseInfoController::setChat(const std::optional<fire::FireChat>& chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    emit chatChanged();
}

void ChatBaseInfoController::setVisitorUser(const std::optional<fire::User>& user) {
    if (m_visitorUser == user)
        return;
    m_visitorUser = user;
    emit visitorUserChanged();
}

// Replaces both values together and then signals once, without comparing, so listeners never see
// the information of one answer beside the visit of another.
void ChatBaseInfoController::setChatInfo(const std::optional<api::Chat>& chatInfo,
                                         const std::optional<api::Visit>& visit) {
    m_chatInfo = chatInfo;
    m_visit = visit;
    emit chatInfoChanged();
}

void ChatBaseInfoController::start() {
    // Works once: a second call would double the subscriptions, and a closed controller cannot be
    // started again.
    if (m_started || m_closed)
        return;
    m_started = true;
    if (m_store) {
        setChat(m_store->getChat(m_chatKey));
        if (m_chat)
            setVisitorUser(m_store->getUser(m_chat->visitor()));
    }
    m_eventStorage.on<ChatUpdatedEvent>(
        [this](const ChatUpdatedEvent& e) { _chatUpdatedEvent(e); });
    // A chat shown before the store had it arrives as a new chat.
    m_eventStorage.on<ChatCreatedEvent>([this](const ChatCreatedEvent& e) {
        // Passes through the same filter as an update, so a new chat with another key is ignored.
        if (!m_chat && !m_historyMode)
            _chatUpdatedEvent(ChatUpdatedEvent{e.chat, std::nullopt, false});
    });
    m_eventStorage.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent& e) {
        // Until the visitor is loaded, the key named by the chat is used. With neither, the key is
        // empty and the event is skipped, so a user with an empty key is not taken for the
        // visitor.
        const QString visitorKey = m_visitorUser ? m_visitorUser->key().value_or(QString())
                                                 : (m_chat ? m_chat->visitor() : QString());
        if (!visitorKey.isEmpty() && e.user.key() == visitorKey)
            setVisitorUser(e.user);
    });
    // A history chat that already has its information needs no request.
    if (m_historyMode && m_chatInfo) {
        setLoading(false);
    } else if (m_chat) {
        detach(loadChatData(), "ChatBaseInfoController::loadChatData");
    } else {
        // Loaded once the store has the chat (and with it the chat's API id).
        m_loadWhenChatArrives = true;
    }
}

void ChatBaseInfoController::close() {
    // Makes a second call harmless, as the destructor calls this again after an explicit close().
    if (m_closed)
        return;
    m_closed = true;
    m_eventStorage.offAll();
}

void ChatBaseInfoController::_chatUpdatedEvent(const ChatUpdatedEvent& event) {
    if (event.fromHistory != m_historyMode || event.chat.key() != m_chatKey)
        return;
    // Read before setChat() fills m_chat, since afterwards the first arrival could not be
    // recognised.
    const bool first = !m_chat;
    setChat(event.chat);
    if (first) {
        if (!m_visitorUser && m_store)
            setVisitorUser(m_store->getUser(event.chat.visitor()));
        // Clears the flag as it reads it, so the postponed load starts only once.
        if (std::exchange(m_loadWhenChatArrives, false))
            detach(loadChatData(), "ChatBaseInfoController::loadChatData");
    }
}

// Loads the chat's information and visit, or postpones that until the chat arrives. The controller
// may be destroyed or closed during the request, so everything after the await goes through
// `self`.
QCoro::Task<> ChatBaseInfoController::loadChatData() {
    QPointer<ChatBaseInfoController> self(this);
    // Fetched now because feedback() needs a living controller; the QPointer covers the Feedback
    // object being destroyed in the meantime.
    QPointer<Feedback> feedback = this->feedback();
    if (!m_chat) {
        m_loadWhenChatArrives = true;
        co_return;
    }
    setLoading(true);
    // A copy in the coroutine's own frame, so the request does not rely on a member of a
    // controller that may be gone.
    ChatRepository repository = m_chatRepository;
    DataResponse<api::ChatInfoResponse> answer;
    bool unreadable = false;
    try {
        auto call = repository.getChatInfo(m_chat->apiId());
        answer = co_await std::move(call);
    } catch (const std::exception& error) {
        qCWarning(lcChatInfo) << "the chat's information could not be read:" << error.what();
        // Only noted here; the message waits until the controller is known to be alive and open.
        unreadable = true;
    }
    if (!self || self->m_closed)
        co_return;
    if (unreadable) {
        if (feedback)
            feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    } else if (answer.status == Status::Success && answer.data) {
        self->setChatInfo(answer.data->chatInfo(), answer.data->visit());
    } else if (answer.status != Status::ConnectivityError) {
        // Also reached by a success without data. A connectivity error shows no message here, but
        // still ends the loading state below.
        if (feedback)
            feedback->snackBar(LocaleKeys::loadingError(), LocaleKeys::tryLater());
    }
    self->setLoading(false);
}

// Lists the visit's parameters in a fixed order: the UTM texts, the promo number, then the custom
// ones. With utm_source "ads", promo 42 and one custom parameter the result has three entries, the
// second being roistat_promo "42".
QList<api::VisitCustomParam> ChatBaseInfoController::getVisitParams() const {
    QList<api::VisitCustomParam> params;
    if (!m_visit)
        return params;
    const api::Visit& visit = *m_visit;
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        {"utm_campaign", &visit.utmCampaign()}, {"utm_content", &visit.utmContent()},
        {"utm_medium", &visit.utmMedium()},     {"utm_source", &visit.utmSource()},
        {"utm_term", &visit.utmTerm()},
    };
    for (const auto& [name, value] : texts)
        if (*value)
            params << param(name, **value);
    if (visit.roistatPromo())
        params << param("roistat_promo", QString::number(*visit.roistatPromo()));
    params << visit.customParams();
    return params;
}

bool ChatBaseInfoController::checkShowSendCrmBtn(qint64 widgetId) const {
    return m_integrationIsEnabled(widgetId);
}
