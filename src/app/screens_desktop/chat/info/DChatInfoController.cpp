/*
 * Turns the chat, visitor and visit held by the base controller into the texts, flags and rows of
 * the info panel, and passes its buttons on to a ChatController for the same chat. The getters
 * compute their result at each read; four signals of the base are relayed as infoChanged, on which
 * the bindings read again. Panels live in the registry under the chat's key, and
 * DChatInfoControllers counts the pages showing one so that the last page releases it. The CRM
 * dialog has its own controller, replaced at each opening.
 */
#include "screens_desktop/chat/info/DChatInfoController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

#include "core/async/Detach.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/registry/Registry.h"
#include "core/util/date/Date.h"
#include "core/util/date/LastUserActive.h"
#include "core/util/feedback/Feedback.h"
#include "core/util/helpers/PhoneHelpers.h"
#include "core/util/helpers/SocialHelpers.h"
#include "core/util/helpers/StringHelper.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/controllers/ChatController.h"
#include "screens_desktop/chat/info/SendCrmModalController.h"

namespace {

// Folds a missing text and an empty one into the same empty string, so callers need only test
// isEmpty().
QString nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? *text : QString();
}

QVariantMap row(const char* firstKey, const QString& first, const char* secondKey,
                const QString& second) {
    return {{QString::fromLatin1(firstKey), first}, {QString::fromLatin1(secondKey), second}};
}

}  // namespace

// The clock is kept by reference, so one passed in must outlive the panel. The key parameter has
// already been moved into the base when the ChatController is made, which is why it is read back
// through this->chatKey().
DChatInfoController::DChatInfoController(QString chatKey, bool historyMode,
                                         const Dependencies& dependencies,
                                         std::optional<api::Chat> chatInfo,
                                         std::optional<api::Visit> visit, QObject* parent)
    : ChatBaseInfoController(std::move(chatKey), dependencies.info, parent)
    , m_time(dependencies.time ? *dependencies.time : TimeSource::system())
    , m_chatController(new ChatController(this->chatKey(), store(), dependencies.info.session,
                                          dependencies.info.api, this)) {
    setHistoryMode(historyMode);
    // Either part alone is enough to seed the panel. This comes before the connections below, so
    // nothing emitted here is relayed as infoChanged.
    if (chatInfo || visit)
        setChatInfo(chatInfo, visit);
    // A getter that depends on state announced by some other signal would go stale in QML unless
    // that signal is added here.
    for (auto changed :
         {&ChatBaseInfoController::chatChanged, &ChatBaseInfoController::visitorUserChanged,
          &ChatBaseInfoController::loadingChanged, &ChatBaseInfoController::chatInfoChanged})
        connect(this, changed, this, &DChatInfoController::infoChanged);
}

DChatInfoController::~DChatInfoController() {
    // Deleted here and not left to the QObject child cleanup, so that it goes while the
    // ChatController it works with still exists. The pointer is null when no dialog is open, and
    // deleting null does nothing.
    delete m_crmController;
}

DChatInfoController* DChatInfoController::forChat(const QString& chatKey, bool historyMode,
                                                  const Dependencies& dependencies,
                                                  std::optional<api::Chat> chatInfo,
                                                  std::optional<api::Visit> visit) {
    // The lambda runs only when the key has no panel yet; for a registered one the history mode,
    // dependencies, chat and visit passed here have no effect.
    return Registry::instance().findOrCreate<DChatInfoController>(
        [&] {
            return new DChatInfoController(chatKey, historyMode, dependencies, chatInfo, visit);
        },
        chatKey);
}

void DChatInfoController::release(const QString& chatKey) {
    Registry::instance().remove<DChatInfoController>(chatKey, true);
}

void DChatInfoController::onInit() {
    start();
}

void DChatInfoController::onClose() {
    // The dialog goes first, while the base controller it was opened from is still running.
    closeCrm();
    close();
}

DateContext DChatInfoController::dateContext() const {
    return DateContext::current(m_time);
}

QString DChatInfoController::title() const {
    // Chat id 57 ends the title in "#57"; until the chat is there it ends in "#".
    return LocaleKeys::chatInfoX() + QStringLiteral(" #") +
           (chat() ? QString::number(chat()->apiId()) : QString());
}

QString DChatInfoController::subtitle() const {
    const qint64 count = chat() ? chat()->messagesCount() : 0;
    // The number shown is the full 64-bit count; only the choice of plural form uses it as an int.
    return LocaleKeys::total() + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') +
           plural(int(count), {LocaleKeys::messagesOne(), LocaleKeys::messagesTwo(),
                               LocaleKeys::messagesFive()});
}

QString DChatInfoController::visitorName() const {
    return visitorUser() ? visitorUser()->getUserName() : QString();
}

QString DChatInfoController::visitorPhoto() const {
    if (!visitorUser() || !store())
        return {};
    return store()->getUserPhoto(visitorUser()->key().value_or(QString()));
}

bool DChatInfoController::visitorOnline() const {
    // An archived chat shows its visitor offline even when that visitor is online now.
    return !historyMode() && visitorUser() && visitorUser()->online();
}

QString DChatInfoController::integrationType() const {
    return visitorUser() ? visitorUser()->getIntegrationType().value_or(QString()) : QString();
}

QString DChatInfoController::visitQuantLine() const {
    return visit() && visit()->visitQuant() ? LocaleKeys::onSiteXThTime(*visit()->visitQuant())
                                            : QString();
}

bool DChatInfoController::activityBlocked() const {
    // The integration type is also empty while there is no visitor, so this alone does not tell
    // that the visitor is known; activityLine tests that first.
    return integrationType().isEmpty() && chat() && chat()->visitorBlocked();
}

QString DChatInfoController::activityLine() const {
    if (!visitorUser() || !integrationType().isEmpty())
        return {};
    // A block takes the place of the last activity, so the two are not shown together.
    if (activityBlocked())
        return LocaleKeys::blocked();
    return getLastUserActive(*visitorUser(), dateContext());
}

QString DChatInfoController::channelLineOf(const api::Chat& chatInfo) {
    const QString type = chatInfo.chatIntegrationType().value_or(QString());
    // The pointers found below point into these maps, so each map is kept in a local for as long
    // as its pointer is used.
    const auto names = getSocialNames();
    const QString* name = names.find(type);
    QString label = name ? *name : QString();
    QString value = name ? chatInfo.chatIntegrationName().value_or(QString()) : QString();
    const auto variables = getIntegrationTypeToChannelVariable();
    if (const auto* variable = variables.find(type); variable && chatInfo.integrationData()) {
        // Where the type has a channel variable and integration data came, the integration's name
        // gives way to the "target_delete_text" entry, and that in turn to the target's name if
        // the channel is found. With label "A", text "gone" and target 7 named "News", the line is
        // "A: News"; without channel 7 in the data it is "A: gone".
        value = variable->find(QStringLiteral("target_delete_text"))
                    ? *variable->find(QStringLiteral("target_delete_text"))
                    : QString();
        const QString* collection = variable->find(QStringLiteral("target_name"));
        if (collection && *collection == u"channels" && chatInfo.targetId())
            if (const auto* channel =
                    chatInfo.integrationData()->channels().find(*chatInfo.targetId()))
                value = channel->targetName();
    }
    return value.isEmpty() ? label : label + QStringLiteral(": ") + value;
}

QString DChatInfoController::channelLine() const {
    // A chat without an integration type gives an empty line and never reaches the lookup.
    return chatInfo() && chatInfo()->chatIntegrationType() ? channelLineOf(*chatInfo()) : QString();
}

QString DChatInfoController::phoneLine() const {
    // The phone is shown masked, while the e-mail below appears as stored.
    return visit() ? maskPhone(nonEmpty(visit()->phone())) : QString();
}

QString DChatInfoController::emailLine() const {
    return visit() ? nonEmpty(visit()->email()) : QString();
}

bool DChatInfoController::showPlace() const {
    return visit() && integrationType().isEmpty();
}

QString DChatInfoController::ipPlace() const {
    return visit() ? visit()->ipPlace().value_or(QString()) : QString();
}

QString DChatInfoController::visitIp() const {
    return visit() ? visit()->visitIp().value_or(QString()) : QString();
}

QString DChatInfoController::pageUrl() const {
    // The visitor's own record wins over the last address kept with the visit.
    if (visitorUser() && visitorUser()->visitUrl())
        return *visitorUser()->visitUrl();
    return visit() ? visit()->lastUrl().value_or(QString()) : QString();
}

QString DChatInfoController::socialUrl() const {
    if (!visit() || integrationType().isEmpty())
        return {};
    const QString facebook = nonEmpty(visit()->facebookUrl());
    // Facebook wins when both addresses are present. socialName repeats this test, so the order
    // must be changed in both or the name will not match the link.
    return facebook.isEmpty() ? nonEmpty(visit()->vkontakteUrl()) : facebook;
}

QString DChatInfoController::socialName() const {
    if (socialUrl().isEmpty())
        return {};
    // A non-empty socialUrl means there is a visit, so it can be read here without another test.
    return nonEmpty(visit()->facebookUrl()).isEmpty() ? QStringLiteral("vk")
                                                      : QStringLiteral("facebook");
}

QVariantList DChatInfoController::timing() const {
    QVariantList rows;
    if (!visit())
        return rows;
    // One context serves all rows, so they are measured against the same moment.
    const DateContext context = dateContext();
    const auto createdAt = chat() ? chat()->createdAt() : std::nullopt;
    if (createdAt)
        rows << row("label", LocaleKeys::dialogStarted(), "value",
                    humanizeFromNow(QDateTime::fromMSecsSinceEpoch(*createdAt), context));
    if (createdAt && chat()->startedAt()) {
        // Joining is measured from the chat's creation: with "now" set to 10:00, when the chat was
        // created, an operator who joined at 10:05 gets a span of five minutes, however long ago
        // that was.
        DateContext fromCreation = context;
        fromCreation.now = QDateTime::fromMSecsSinceEpoch(*createdAt);
        rows << row(
            "label", LocaleKeys::operatorJoined(), "value",
            humanizeFromNow(QDateTime::fromMSecsSinceEpoch(*chat()->startedAt()), fromCreation));
    }
    if (const auto cameAt = visit()->createdAt()) {
        QString when;
        // The visit's date is a text, and humanizeDate may throw on it; the raw text is then
        // shown, and the other rows are kept.
        try {
            when = humanizeDate(*cameAt, {}, {}, context);
        } catch (const std::exception&) {
            when = *cameAt;
        }
        rows << row("label", LocaleKeys::cameToSite(), "value", when);
    }
    const qint64 chats = visit()->chatQuant().value_or(0);
    // No row for a missing count or 0. The label uses one form for one dialog and the same second
    // form for both other cases, while the value needs all three.
    if (chats > 0)
        rows << row(
            "label",
            plural(int(chats), {LocaleKeys::previousDialogsOne(), LocaleKeys::previousDialogsMany(),
                                LocaleKeys::previousDialogsMany()}),
            "value",
            QString::number(chats) + QLatin1Char(' ') +
                plural(int(chats), {LocaleKeys::dialogsOne(), LocaleKeys::dialogsTwo(),
                                    LocaleKeys::dialogsFive()}));
    return rows;
}

QString DChatInfoController::chatLink() const {
    // The chat information's link comes first; an empty one counts as missing and falls back to
    // the chat's own.
    if (chatInfo() && chatInfo()->link() && !chatInfo()->link()->isEmpty())
        return *chatInfo()->link();
    return chat() ? nonEmpty(chat()->link()) : QString();
}

QString DChatInfoController::sourceHost() const {
    // The host is given only along with a non-empty referrer. sourceUrl relies on this when it
    // reads the referrer without testing it.
    if (!visit() || nonEmpty(visit()->referrer()).isEmpty())
        return {};
    return nonEmpty(visit()->referrerHost());
}

QString DChatInfoController::sourceUrl() const {
    return sourceHost().isEmpty() ? QString() : *visit()->referrer();
}

QVariantList DChatInfoController::visitParams() const {
    QVariantList rows;
    // A missing name or value becomes an empty string, so both keys are present in each row.
    for (const auto& param : getVisitParams())
        rows << row("param", param.param().value_or(QString()), "value",
                    param.value().value_or(QString()));
    return rows;
}

bool DChatInfoController::showOperators() const {
    // An empty list of operators still counts as present; only a missing one hides the section.
    return chat() && chat()->operators().has_value();
}

QVariantList DChatInfoController::operators() const {
    QVariantList rows;
    // showOperators also vouches for the chat and its operators, which are read below without a
    // test.
    if (!showOperators() || !store())
        return rows;
    for (const QString& key : *chat()->operators()) {
        // An operator the store does not know still gets a row, with an empty name and offline.
        const auto user = store()->getUser(key);
        rows << QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("name"), user ? user->getUserName() : QString()},
            {QStringLiteral("photo"), store()->getUserPhoto(key, chat()->widgetId())},
            {QStringLiteral("online"), !historyMode() && user && user->online()}};
    }
    return rows;
}

QStringList DChatInfoController::inviteNames() const {
    QStringList names;
    if (!showOperators() || !m_chatController->checkUserIsJoined())
        return names;
    // inviteUser takes an index into this list, so both must use getUserKeysForInvite in its own
    // order; sorting or filtering only here would invite someone else.
    for (const auto& user : m_chatController->getUserKeysForInvite()) names << user.getUserName();
    return names;
}

bool DChatInfoController::leaveEnabled() const {
    return m_chatController->checkUserIsJoined();
}

bool DChatInfoController::closeEnabled() const {
    // Disabled only while the visitor is online and this operator has not joined; an offline
    // visitor's chat can be closed without joining.
    return m_chatController->checkUserIsJoined() || !m_chatController->visitorChatIsOnline();
}

bool DChatInfoController::doneEnabled() const {
    return !m_chatController->checkNoAnswerRequired();
}

bool DChatInfoController::showCrm() const {
    // The button depends on the widget the chat came through, so without a chat there is none.
    return chat() && checkShowSendCrmBtn(chat()->widgetId());
}

bool DChatInfoController::visitorBlocked() const {
    return m_chatController->visitorIsBlocked();
}

void DChatInfoController::doneChat() {
    // QML cannot wait for a coroutine, so the buttons hand theirs to detach under a name for it.
    detach(m_chatController->doneChat(), "DChatInfoController::doneChat");
}

void DChatInfoController::closeChat() {
    detach(m_chatController->closeChat(), "DChatInfoController::closeChat");
}

void DChatInfoController::leaveFromChat() {
    detach(m_chatController->leaveFromChat(), "DChatInfoController::leaveFromChat");
}

void DChatInfoController::toggleBlock() {
    // The state is read at the time of the tap, so the same button serves both ways.
    if (visitorBlocked())
        detach(unblockVisitorByIp(), "DChatInfoController::unblockVisitorByIp");
    else
        detach(blockVisitorByIp(), "DChatInfoController::blockVisitorByIp");
}

QCoro::Task<> DChatInfoController::blockVisitorByIp() {
    auto task = blockAction(true);
    co_await std::move(task);
}

QCoro::Task<> DChatInfoController::unblockVisitorByIp() {
    auto task = blockAction(false);
    co_await std::move(task);
}

QCoro::Task<> DChatInfoController::blockAction(bool block) {
    // The panel may be closed during the request, so what is needed afterwards is held in locals
    // and no member is used after the wait.
    QPointer<Feedback> toasts = feedback();
    QPointer<ChatController> chat = m_chatController;
    ChatActionOutcome outcome = ChatActionOutcome::NoAnswer;
    bool refused = false;
    {
        // The handle lives in this inner block, so the loader is closed before a toast appears,
        // also when the call throws.
        LoaderHandle loader = toasts ? toasts->screenLoader() : LoaderHandle();
        try {
            auto call = block ? chat->blockVisitorByIp() : chat->unblockVisitorByIp();
            // A thrown ChatActionError gives the error toast and Success its own; another outcome,
            // such as the initial NoAnswer, adds no toast here.
            outcome = co_await std::move(call);
        } catch (const ChatActionError&) {
            refused = true;
        }
    }
    if (!toasts)
        co_return;
    if (refused)
        toasts->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    else if (outcome == ChatActionOutcome::Success)
        toasts->dToastSuccess(LocaleKeys::blocking(),
                              block ? LocaleKeys::visitorBlocked() : LocaleKeys::visitorUnlocked());
}

void DChatInfoController::inviteUser(int index) {
    // Checked again although the menu was built under the same conditions: the chat may have
    // changed while it was open, and the index may no longer fit the list.
    if (!showOperators() || !m_chatController->checkUserIsJoined())
        return;
    const QList<fire::User> users = m_chatController->getUserKeysForInvite();
    if (index < 0 || index >= users.size())
        return;
    detach(m_chatController->inviteUser(users.at(index)), "DChatInfoController::inviteUser");
}

void DChatInfoController::copyChatLink(const QPointF& position) {
    const QString link = chatLink();
    if (link.isEmpty())
        return;
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(link);
    if (Feedback* toasts = feedback())
        toasts->showPopover(LocaleKeys::linkCopied(), position);
}

SendCrmModalController* DChatInfoController::openCrm() {
    // Dropping the previous dialog first keeps at most one controller current; QML sees null in
    // between if there was one.
    closeCrm();
    m_crmController = new SendCrmModalController(m_chatController, visit(), feedback(), this);
    detach(m_crmController->prefill(), "SendCrmModalController::prefill");
    emit crmControllerChanged();
    return m_crmController;
}

void DChatInfoController::closeCrm() {
    if (!m_crmController)
        return;
    SendCrmModalController* old = m_crmController;
    // Cleared before the signal, so a handler reading crmController gets null. The deletion waits
    // for the event loop, since the call may come from the dialog that is closing.
    m_crmController = nullptr;
    old->deleteLater();
    emit crmControllerChanged();
}

DChatInfoController* DChatInfoControllers::forConversation(DChatShowController* conversation) {
    if (!conversation || conversation->chatKey().isEmpty())
        return nullptr;
    DChatInfoController::Dependencies dependencies;
    dependencies.info.store = conversation->db();
    dependencies.info.session = conversation->session();
    dependencies.info.feedback = conversation->feedback();
    dependencies.info.api = conversation->api();
    // The panel keeps a reference to this clock, so the conversation's clock must last as long as
    // the panel does.
    dependencies.time = &conversation->time();
    auto* controller = DChatInfoController::forChat(conversation->chatKey(), false, dependencies);
    // The registry owns it, never the QML engine.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    // Counted for a found panel as well as a new one, so each successful call needs one
    // releasePanel.
    controller->addPageUse();
    return controller;
}

void DChatInfoControllers::releasePanel(DChatInfoController* panel) {
    // If page B opens the chat before page A is gone, the count goes from 1 to 2; A's release
    // leaves 1 and the panel stays, and B's brings it to 0 and goes on to the removal.
    if (!panel || panel->dropPageUse() > 0)
        return;
    // Compared by address, since the key alone may by now name another panel.
    if (Registry::instance().find<DChatInfoController>(panel->chatKey()) == panel)
        DChatInfoController::release(panel->chatKey());
}
