/*
 * Narrows visitors in stages: m_allVisitors holds those of permitted widgets, m_visitors those
 * that also pass both filters, and the model's rows follow m_visitors while the section is shown.
 * initData fills these from the store and then subscribes to events. A visitor event goes through
 * applyVisitorChange, which normally touches one entry, while a filter change runs updateVisitors
 * over all of them. m_lastMessages, keyed by chat, supplies the message part of the rows. Inviting
 * a visitor runs apart from this, as a coroutine that ends by handing a chat key to m_openChat.
 */
#include "screens_desktop/visitor/online/DVisitorListController.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include "core/async/Detach.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"
#include "core/util/feedback/LoaderHandle.h"
#include "core/util/helpers/UrlLauncher.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/VisitorCreatedEvent.h"
#include "domains/chat/events/VisitorDeletedEvent.h"
#include "domains/chat/events/VisitorUpdatedEvent.h"

Q_LOGGING_CATEGORY(lcVisitors, "parlora.visitors")

namespace {

// Events find a visitor under this decimal text of the API id. initData takes the store's own
// keys, so both must have the same form, or an update would add a second entry for one visitor.
QString listedVisitorKey(const fire::Visitor& visitor) {
    return QString::number(visitor.apiVisitorId());
}

}  // namespace

// The session is dereferenced at once and kept by reference, so it must be present and outlive the
// controller. The store may be null, and a missing time source falls back to the system one.
DVisitorListController::DVisitorListController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_store(dependencies.store)
    , m_session(*dependencies.session)
    , m_clientWidgets(std::move(dependencies.clientWidgets))
    , m_openChat(std::move(dependencies.openChat))
    , m_feedback(dependencies.feedback)
    , m_repository(dependencies.api)
    , m_events(dependencies.session->eventBus())
    , m_model(std::make_unique<VisitorListModel>(dependencies.store))
    , m_clock(std::make_unique<SiteClock>(dependencies.time ? *dependencies.time
                                                            : TimeSource::system())) {}

DVisitorListController::~DVisitorListController() = default;

void DVisitorListController::initData() {
    const AppData* data = m_session.appData();
    const QString ownKey = data ? data->user().key().value_or(QString()) : QString();
    for (const api::ChatWidget& widget : m_clientWidgets) {
        // Without a store no widget is allowed, which leaves the whole section empty.
        if (widget.isEnabled() != 0 && widget.onlineVisitorsEnabled() != 0 && m_store &&
            m_store->checkUserKeyInChat(widget.id(), ownKey))
            m_allowedWidgets.insert(widget.id(), widget);
    }
    if (m_store) {
        // Needs m_allowedWidgets to be filled already, since allowed() looks there.
        for (const auto& [key, visitor] : m_store->visitors())
            if (allowed(visitor))
                m_allVisitors.insert(key, visitor);
    }
    // The counters must be right before the first event arrives, because applyVisitorChange
    // adjusts them by a difference and does not count afresh.
    updateVisitors();
    m_events.on<VisitorCreatedEvent>(
        [this](const VisitorCreatedEvent& e) { onVisitorStored(e.visitor); });
    m_events.on<VisitorUpdatedEvent>(
        [this](const VisitorUpdatedEvent& e) { onVisitorStored(e.visitor); });
    m_events.on<VisitorDeletedEvent>([this](const VisitorDeletedEvent& e) { onVisitorDeleted(e); });
    m_events.on<ChatUpdatedEvent>([this](const ChatUpdatedEvent& e) { onChatUpdated(e); });
}

void DVisitorListController::onClose() {
    // An invitation may still be waiting for its answer; createChatTask reads this flag when it
    // resumes and then opens no chat.
    m_closed = true;
    m_events.offAll();
    m_clock->setSectionShown(false);
}

QVariantList DVisitorListController::allowedWidgetList() const {
    QVariantList widgets;
    for (const auto& [id, widget] : m_allowedWidgets)
        widgets << QVariantMap{
            {QStringLiteral("id"), double(id)},
            {QStringLiteral("label"), widget.site() + QStringLiteral(" - ") + widget.name()}};
    return widgets;
}

QVariant DVisitorListController::selectedWidgetIdValue() const {
    // With no widget chosen QML receives an invalid QVariant, which it sees as undefined.
    return m_selectedWidgetId ? QVariant(double(*m_selectedWidgetId)) : QVariant();
}

bool DVisitorListController::allowed(const fire::Visitor& visitor) const {
    return m_allowedWidgets.contains(visitor.chatWidgetId());
}

bool DVisitorListController::counted(const fire::Visitor& visitor) const {
    // The show type plays no part here, so switching between the kinds leaves the counters
    // unchanged.
    return !m_selectedWidgetId || *m_selectedWidgetId == visitor.chatWidgetId();
}

bool DVisitorListController::shown(const fire::Visitor& visitor) const {
    if (!counted(visitor))
        return false;
    // "created" hides visitors who have not talked and "no_created" hides those who have. Any
    // other text, "all" included, hides nobody.
    return !((m_showType == QLatin1String("created") && !visitor.said()) ||
             (m_showType == QLatin1String("no_created") && visitor.said()));
}

std::optional<fire::LastMessage> DVisitorListController::storedLastMessage(
    const QString& chatKey) const {
    if (chatKey.isEmpty() || !m_store)
        return std::nullopt;
    const fire::FireChat* chat = m_store->chats().find(chatKey);
    return chat ? chat->lastMessage() : std::nullopt;
}

void DVisitorListController::setCounts(int all, int said) {
    // One signal covers both numbers and comes after both are stored, so newCount, their
    // difference, is never read half updated.
    if (all == m_allCount && said == m_chatSaidCount)
        return;
    m_allCount = all;
    m_chatSaidCount = said;
    emit countsChanged();
}

VisitorListModel::Row DVisitorListController::rowOf(const QString& key,
                                                    const fire::Visitor& visitor) const {
    // A visitor without a chat finds nothing here, because storedLastMessage gives no message for
    // an empty key and so none is ever stored under it.
    const fire::LastMessage* last = m_lastMessages.find(visitor.chatKey());
    return {key, visitor, last ? std::optional<fire::LastMessage>(*last) : std::nullopt};
}

void DVisitorListController::updateVisitors() {
    OrderedMap<QString, fire::Visitor> visitors;
    OrderedMap<QString, fire::LastMessage> lastMessages;
    int all = 0;
    int said = 0;
    for (const auto& [key, visitor] : m_allVisitors) {
        if (!counted(visitor))
            continue;
        // Counting comes before the show type test. With three visitors of the chosen widget, one
        // of whom has talked, "created" gives counts of 3 and 1 but a single shown visitor.
        ++all;
        if (visitor.said())
            ++said;
        if (!shown(visitor))
            continue;
        visitors.insert(key, visitor);
        if (const auto last = storedLastMessage(visitor.chatKey()))
            lastMessages.insert(visitor.chatKey(), *last);
    }
    // Both maps are replaced before setCounts emits, so a handler of countsChanged already finds
    // the new visitors.
    m_lastMessages = std::move(lastMessages);
    m_visitors = std::move(visitors);
    setCounts(all, said);
    if (m_sectionShown)
        syncRows();
}

void DVisitorListController::applyVisitorChange(const QString& key,
                                                const std::optional<fire::Visitor>& before,
                                                const std::optional<fire::Visitor>& after) {
    const bool shownBefore = before && shown(*before);
    const bool shownAfter = after && shown(*after);
    // A listed visitor who now passes the filters takes a place among the others: that place
    // comes from the full pass. A newcomer's place is the end, as in the list of all.
    if (shownAfter && !shownBefore && before) {
        updateVisitors();
        return;
    }
    const bool countedBefore = before && counted(*before);
    const bool countedAfter = after && counted(*after);
    // Takes out the old state and adds the new one. When a counted visitor starts to talk, 10 and
    // 4 become 10 - 1 + 1 = 10 and 4 - 0 + 1 = 5. A newcomer subtracts nothing and a deleted
    // visitor adds nothing.
    setCounts(m_allCount - int(countedBefore) + int(countedAfter),
              m_chatSaidCount - int(countedBefore && before->said()) +
                  int(countedAfter && after->said()));

    if (shownBefore) {
        // The card of a chat that no shown visitor has any more goes with the visitor.
        const QString oldChat = before->chatKey();
        if (!oldChat.isEmpty() && (!shownAfter || after->chatKey() != oldChat)) {
            bool stillShown = false;
            // m_visitors still holds this visitor's old entry at this point, hence the test that
            // skips its own key. Two visitors may share a chat, and then the message stays for the
            // other one.
            for (const auto& [otherKey, other] : m_visitors)
                stillShown = stillShown || (otherKey != key && other.chatKey() == oldChat);
            if (!stillShown)
                m_lastMessages.remove(oldChat);
        }
    }
    if (shownAfter) {
        m_visitors.insert(key, *after);
        if (!after->chatKey().isEmpty()) {
            // The store is read again on each change, and a message it no longer has is dropped
            // here too.
            if (const auto last = storedLastMessage(after->chatKey()))
                m_lastMessages.insert(after->chatKey(), *last);
            else
                m_lastMessages.remove(after->chatKey());
        }
    } else if (shownBefore) {
        m_visitors.remove(key);
    }
    if (!m_sectionShown)
        return;
    // Must follow the update of m_lastMessages, from which rowOf takes the message.
    if (shownAfter)
        m_model->setRow(rowOf(key, *after));
    else if (shownBefore)
        m_model->removeKey(key);
}

void DVisitorListController::syncRows() {
    QList<VisitorListModel::Row> rows;
    rows.reserve(m_visitors.size());
    for (const auto& [key, visitor] : m_visitors) rows.append(rowOf(key, visitor));
    m_model->sync(rows);
}

void DVisitorListController::selectedWidgetUpdated(const QVariant& id) {
    // Both undefined and null from QML clear the filter.
    if (id.isValid() && !id.isNull())
        m_selectedWidgetId = id.toLongLong();
    else
        m_selectedWidgetId.reset();
    // Handlers of this signal run before the lists are rebuilt, so they see the new filter with
    // the old counters.
    emit filterChanged();
    updateVisitors();
}

void DVisitorListController::selectedShowTypeUpdated(const QString& type) {
    m_showType = type;
    emit filterChanged();
    updateVisitors();
}

void DVisitorListController::onVisitorStored(const fire::Visitor& visitor) {
    if (!allowed(visitor))
        return;
    const QString key = listedVisitorKey(visitor);
    // A copy is needed because `held` points into the map whose entry the insert below replaces.
    std::optional<fire::Visitor> before;
    if (const fire::Visitor* held = m_allVisitors.find(key))
        before = *held;
    m_allVisitors.insert(key, visitor);
    applyVisitorChange(key, before, visitor);
}

void DVisitorListController::onVisitorDeleted(const VisitorDeletedEvent& event) {
    // A key that is not held, such as that of a visitor whose widget is not allowed, needs no
    // further work.
    const fire::Visitor* held = m_allVisitors.find(event.apiVisitorId);
    if (!held)
        return;
    const std::optional<fire::Visitor> before = *held;
    m_allVisitors.remove(event.apiVisitorId);
    applyVisitorChange(event.apiVisitorId, before, std::nullopt);
}

void DVisitorListController::onChatUpdated(const ChatUpdatedEvent& event) {
    const std::optional<QString>& key = event.chat.key();
    // Follows only chats that already have an entry; new entries are made from the store by
    // updateVisitors and applyVisitorChange.
    if (!key || !event.chat.lastMessage() || !m_lastMessages.contains(*key))
        return;
    m_lastMessages.insert(*key, *event.chat.lastMessage());
    if (m_sectionShown)
        m_model->setLastMessage(*key, *event.chat.lastMessage());
}

void DVisitorListController::setSectionShown(bool shown) {
    if (shown == m_sectionShown)
        return;
    m_sectionShown = shown;
    // The clock goes first, so in a window that is not minimised the time is already fresh when
    // the rows are merged.
    m_clock->setSectionShown(shown);
    if (shown)
        syncRows();
}

void DVisitorListController::setWindowMinimised(bool minimised) {
    if (minimised == m_windowMinimised)
        return;
    m_windowMinimised = minimised;
    // Only the clock pauses in a minimised window; visitor events go on changing the rows while
    // the section is shown.
    m_clock->setWindowMinimised(minimised);
    emit windowMinimisedChanged();
}

bool DVisitorListController::openCurrentPage(const QString& address) const {
    // The warning leaves out the address itself.
    if (!VisitorListModel::isOpenablePage(address)) {
        qCWarning(lcVisitors) << "a visitor's page that is not a web address is not opened";
        return false;
    }
    return UrlLauncher::openUrl(UrlLauncher::urlFromText(address));
}

Feedback* DVisitorListController::feedback() const {
    // The pointer also turns null when the given object is destroyed, and the shared instance then
    // takes over.
    return m_feedback ? m_feedback.data() : Feedback::instance();
}

void DVisitorListController::createChat(double visitorId) {
    detach(createChatTask(qint64(visitorId)), "DVisitorListController::createChat");
}

QCoro::Task<> DVisitorListController::createChatTask(qint64 visitorId) {
    // The controller may be gone when the answer arrives. What is needed after the wait is
    // therefore copied into the coroutine first, and members are reached only through `self` once
    // it is checked.
    QPointer<DVisitorListController> self(this);
    QPointer<Feedback> feedback = this->feedback();
    ChatRepository repository = m_repository;
    std::optional<LoaderHandle> loader;
    if (feedback)
        loader.emplace(feedback->screenLoader());
    DataResponse<QString> answer;
    bool unreadable = false;
    try {
        auto call = repository.visitorTalk(visitorId);
        answer = co_await std::move(call);
    } catch (const std::exception& error) {
        qCWarning(lcVisitors) << "the invitation's answer could not be read:" << error.what();
        unreadable = true;
    }
    // Ends the loader before a toast or the new chat appears, not at the end of the coroutine.
    loader.reset();
    // Stands before the check of `self`, so the operator hears of a failed invitation even after
    // the section is closed.
    if (unreadable || answer.status == Status::Error || answer.status == Status::EntityError) {
        if (feedback)
            feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
        co_return;
    }
    // Any remaining status other than Success ends here without a message.
    if (!self || self->m_closed || answer.status != Status::Success)
        co_return;
    if (answer.data && !answer.data->isEmpty() && self->m_openChat)
        self->m_openChat(*answer.data);
}
