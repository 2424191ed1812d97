/*
 * Holds users, chats, visitors and widget assignments in memory, and derives from them the my,
 * other and lost sets of chats and the sum of unread messages. A user or chat change that
 * announces itself stores the record first, classifies the chats it can move, publishes the totals
 * and fires its own event last, so a listener of that event finds the sets up to date. Changes
 * that may move many chats at once are marked in m_fullPassDue, and a later user change or
 * checkCountAllChat runs the whole pass. The backend operations have empty bodies here, for a
 * subclass to override.
 */
#include "core/infrastructure/firebase/service/DbService.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <QDebug>
#include <QLoggingCategory>
#include <QMetaObject>

#include "core/async/Detach.h"
#include "core/config/ConfigPaths.h"
#include "core/controllers/LifeCycleController.h"
#include "core/event_bus/EventBus.h"
#include "core/registry/Registry.h"
#include "core/time/TimeSource.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatDeletedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserDeletedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "domains/chat/events/VisitorCreatedEvent.h"
#include "domains/chat/events/VisitorDeletedEvent.h"
#include "domains/chat/events/VisitorUpdatedEvent.h"

// The counters after every recount, at debug level (off unless enabled, e.g. by the
// end-to-end test with QT_LOGGING_RULES="parlora.store.debug=true").
Q_LOGGING_CATEGORY(lcStore, "parlora.store", QtInfoMsg)

namespace {

void setMember(QSet<QString>& set, const QString& key, bool member) {
    if (member)
        set.insert(key);
    else
        set.remove(key);
}

// The key a user or chat is stored under. A record without one cannot be stored: it is
// reported and skipped.
template <class R>
std::optional<QString> storeKeyOf(const R& record, const char* operation) {
    if (!record.key())
        qWarning().noquote() << operation << "skips a" << R::kName << "without a key";
    return record.key();
}

// Visitors are keyed by the decimal text of their id, so id 42 is stored under "42"; removeVisitor
// expects that same text.
QString visitorKeyOf(const fire::Visitor& visitor) {
    return QString::number(visitor.apiVisitorId());
}

// Records compare their maps by content; a record that a reload leaves as it is must also keep
// the order of the maps that are shown in their order (who types, the aliases).
template <class K, class V>
bool sameOrder(const RareOptional<OrderedMap<K, V>>& a, const RareOptional<OrderedMap<K, V>>& b) {
    // With a map absent on either side there is no order to compare. A map present on one side
    // only is left to the == that the callers test first.
    return !a || !b || a->entries() == b->entries();
}

bool unchanged(const fire::User& held, const fire::User& user) {
    return held == user && sameOrder(held.aliases(), user.aliases());
}

// Two chats whose activity maps hold the same entries as a, b and as b, a are equal by content but
// not unchanged, so the new one is stored and its order reaches the views.
bool unchanged(const fire::FireChat& held, const fire::FireChat& chat) {
    return held == chat && sameOrder(held.userActivity(), chat.userActivity()) &&
           sameOrder(held.userText(), chat.userText()) &&
           sameOrder(held.userToNotification(), chat.userToNotification());
}

}  // namespace

// The life cycle controller is looked up once, here. The result may be null, which _checkCounts
// tests before using it.
DbService::DbService(AppSession& session, TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_time(time)
    , m_lifeCycle(Registry::instance().find<LifeCycleController>()) {}

DbService::~DbService() = default;

EventBus& DbService::eventBus() const {
    return m_session.eventBus();
}

// Returns a reference to the live set, so a caller that changes the store while iterating must
// copy it first. The static empty set gives an unknown type something lasting to refer to.
const QSet<QString>& DbService::chatTypes(const QString& type) const {
    static const QSet<QString> none;
    if (type == kMy)
        return m_my;
    if (type == kOther)
        return m_other;
    if (type == kLost)
        return m_lost;
    return none;
}

bool DbService::isOtherPendingTimerActive() const {
    return m_otherPendingTimer && m_otherPendingTimer->isActive();
}

// ---- queries ----

std::optional<fire::User> DbService::getUser(const QString& userKey) const {
    if (const auto* user = m_users.find(userKey))
        return *user;
    return std::nullopt;
}

std::optional<fire::FireChat> DbService::getChat(const QString& chatKey) const {
    if (const auto* chat = m_chats.find(chatKey))
        return *chat;
    return std::nullopt;
}

QList<fire::FireChat> DbService::getChatsByType(const QString& type) const {
    QList<fire::FireChat> result;
    for (const auto& [key, chat] : m_chats)
        if (checkChatInType(chat, type))
            result.append(chat);
    return result;
}

// The range comes from the visitor index, which storeChat and removeChat keep in step with
// m_chats. A visitor without chats gives an empty set.
QSet<QString> DbService::chatKeysOfVisitor(const QString& visitorKey) const {
    const auto [first, last] = m_chatsByVisitor.equal_range(visitorKey);
    return QSet<QString>(first, last);
}

// Judges the chat by its present flags and not by the stored sets, which ask for more: here no
// unread message is needed and a colleague's chat is "other" without any wait. A chat in work
// matches exactly one of the three types. With no operators, for example, it is "my" while the
// visitor is online and "lost" once the visitor is offline.
bool DbService::checkChatInType(const fire::FireChat& chat, const QString& type) const {
    const ChatFlags flags = flagsOf(chat, operatorKey());
    if (!flags.inWork)
        return false;
    if (type == kMy)
        return flags.iAmOperator || (flags.visitorOnline && flags.noOperators);
    if (type == kOther)
        return !flags.noOperators && !flags.iAmOperator;
    if (type == kLost)
        return flags.noOperators && !flags.visitorOnline;
    return false;
}

// Assignment to the chat's widget is required in every case. After that, a signed-in user with a
// toUserId admits the user at once; otherwise a userToNotification map, where there is one, must
// name the user. The toUserId test looks at the signed-in user, whatever userKey is passed.
bool DbService::checkUserInChat(const fire::FireChat& chat, const QString& userKey) const {
    if (!checkUserKeyInChat(chat.widgetId(), userKey))
        return false;
    if (signedInHasToUserId())
        return true;
    const auto& invited = chat.userToNotification();
    if (!invited)
        return true;
    return invited->contains(userKey);
}

// A widget without an entry has no users, so until the assignments are loaded no chat counts as in
// work.
bool DbService::checkUserKeyInChat(qint64 widgetId, const QString& userKey) const {
    const UserKeyMap* widgetUsers = m_userKeys.find(widgetId);
    return widgetUsers && widgetUsers->contains(userKey);
}

QList<fire::FireFastMessage> DbService::getFastMessages(const fire::FireChat& chat) const {
    QList<fire::FireFastMessage> result;
    for (const auto& [id, fastMessage] : m_fastMessages)
        if (_checkFastMessage(fastMessage, chat))
            result.append(fastMessage);
    return result;
}

QString DbService::getUserName(const QString& userKey, std::optional<qint64> widgetId) const {
    const fire::User* user = m_users.find(userKey);
    return user ? user->getUserName(widgetId) : QString();
}

// An unknown user gets the default photo; for a known one the same path is handed over as the
// fallback.
QString DbService::getUserPhoto(const QString& userKey, std::optional<qint64> widgetId) const {
    const fire::User* user = m_users.find(userKey);
    const QString defaultPhoto = getDefaultPhotoPath();
    return user ? user->getUserPhoto(defaultPhoto, widgetId) : defaultPhoto;
}

QString DbService::getPositionName(const QString& userKey, qint64 widgetId) const {
    const fire::User* user = m_users.find(userKey);
    return user ? user->getPositionName(widgetId) : QString();
}

// ---- store operations ----

void DbService::createUser(const fire::User& user) {
    const auto key = storeKeyOf(user, "createUser");
    // A user already held is left as it is, and a new one is stored without an event. The chats of
    // that visitor are marked stale and classified by a later pass.
    if (!key || m_users.contains(*key))
        return;
    addUserWithoutEvents(user);
}

// Stores the user whether or not it was held before. The record must be in m_users before the
// chats are classified, because flagsOf reads the visitor's online state from there.
void DbService::updateUserData(const fire::User& user) {
    const auto key = storeKeyOf(user, "updateUserData");
    if (!key)
        return;
    storeUser(*key, user);
    reclassifyAfterUserChange({*key});
    _checkCounts();
    if (*key == operatorKey())
        _checkReAuth(user);
    eventBus().fire(ChatUserUpdatedEvent{user});
}

// Does for a batch what updateUserData does for one user, with a single pass over the chats and a
// single count. With 50 users of which 3 differ from the store, 3 are stored and 50 events are
// fired, in the order given.
void DbService::updateUsersData(const QList<fire::User>& users) {
    // A user equal to the stored one changes nothing that the store derives from it: the stored
    // copy stays, no chat of it is looked at again, and its event carries the stored copy.
    std::vector<ChatUserUpdatedEvent> events;
    events.reserve(users.size());
    QStringList changed;
    for (const fire::User& user : users) {
        const auto key = storeKeyOf(user, "updateUserData");
        if (!key)
            continue;
        if (const fire::User* held = m_users.find(*key); held && unchanged(*held, user)) {
            events.push_back(ChatUserUpdatedEvent{*held});
            continue;
        }
        storeUser(*key, user);
        changed << *key;
        events.push_back(ChatUserUpdatedEvent{user});
    }
    if (events.empty())
        return;
    // Runs even when no user changed, since it also picks up stale chats and chats whose wait is
    // over.
    reclassifyAfterUserChange(changed);
    _checkCounts();
    // The own record is tested among the unchanged ones too, so a flag that was already stored
    // still leads to the sign-out.
    const QString own = operatorKey();
    for (const ChatUserUpdatedEvent& event : events)
        if (event.user.key() == own)
            _checkReAuth(event.user);
    eventBus().fireAll(std::move(events));
}

// The visitor's chats stay in the store. With the user gone, flagsOf takes the visitor as offline,
// so a chat in work without operators moves to the lost set.
void DbService::removeUser(const QString& userKey) {
    if (!m_users.remove(userKey))
        return;
    reclassifyAfterUserChange({userKey});
    _checkCounts();
    eventBus().fire(ChatUserDeletedEvent{userKey});
}

// A chat already held under the key is replaced and counted again, but no created event is fired
// for it.
void DbService::createChat(const fire::FireChat& chat) {
    const auto key = storeKeyOf(chat, "createChat");
    if (!key)
        return;
    const bool isNew = !storeChat(*key, chat);
    _checkChatCount(*key, chat, true);
    if (isNew)
        eventBus().fire(ChatCreatedEvent{chat});
}

// Also accepts a chat that was not held; the event then carries no previous record. Listeners can
// compare the old and the new state because storeChat hands back what it replaced.
void DbService::updateChatData(const fire::FireChat& chat) {
    const auto key = storeKeyOf(chat, "updateChatData");
    if (!key)
        return;
    std::optional<fire::FireChat> previous = storeChat(*key, chat);
    _checkChatCount(*key, chat, true);
    eventBus().fire(ChatUpdatedEvent{chat, std::move(previous), isHistoryStore()});
}

void DbService::updateChatsData(const QList<fire::FireChat>& chats) {
    std::vector<ChatUpdatedEvent> events;
    events.reserve(chats.size());
    // Taken once, so the whole batch is measured against the same moment. With now at 100 and a
    // wait of 40 this is 60: a chat waiting since 60 is due, one waiting since 61 is not.
    const qint64 waitOverBy = m_time.nowMs() - kOtherPendingMs;
    for (const fire::FireChat& chat : chats) {
        const auto key = storeKeyOf(chat, "updateChatData");
        if (!key)
            continue;
        // A chat equal to the stored one keeps the stored copy and its classification, unless
        // that may have changed without it: its wait may be over, its visitor may have come
        // without a pass over it, or the widget assignments may have changed.
        if (const fire::FireChat* held = m_chats.find(*key); held && unchanged(*held, chat)) {
            // A chat that is not waiting yields the largest possible start time, which keeps it
            // from passing as one whose wait is over.
            if (m_fullPassDue || m_staleChats.contains(*key) ||
                m_otherPendingSince.value(*key, std::numeric_limits<qint64>::max()) <= waitOverBy)
                _checkChatCount(*key, *held);
            // An unchanged chat is given as its own previous record, so a listener that compares
            // the two finds no difference.
            events.push_back(ChatUpdatedEvent{*held, *held, isHistoryStore()});
            continue;
        }
        // storeChat writes the new record and returns the old one, which becomes the event's
        // previous state.
        events.push_back(ChatUpdatedEvent{chat, storeChat(*key, chat), isHistoryStore()});
        _checkChatCount(*key, chat);
    }
    if (events.empty())
        return;
    _checkCounts();
    eventBus().fireAll(std::move(events));
}

void DbService::removeChat(const QString& chatKey) {
    // The placement must go together with the sets below. _checkChatCount touches a set only where
    // the new placement differs from the remembered one, so a leftover would keep a chat that
    // returns under this key out of its sets.
    m_placements.remove(chatKey);
    if (const fire::FireChat* chat = m_chats.find(chatKey)) {
        // The visitor is read from the stored record, so the index entry has to go before the
        // record does.
        m_chatsByVisitor.remove(chat->visitor(), chatKey);
        m_chats.remove(chatKey);
    }
    forgetOtherPending(chatKey);
    m_my.remove(chatKey);
    m_other.remove(chatKey);
    m_lost.remove(chatKey);
    m_staleChats.remove(chatKey);
    removeUnread(chatKey);
    _checkCounts();
    // Fired even when no chat was held under the key, unlike the event of removeUser.
    eventBus().fire(ChatDeletedEvent{chatKey, isHistoryStore()});
}

void DbService::createUserKey(qint64 widgetId, const UserKeyMap& userKeys) {
    // The same users again (a reload's usual answer) move no chat.
    if (const UserKeyMap* held = m_userKeys.find(widgetId);
        held && held->entries() == userKeys.entries())
        return;
    m_userKeys.insert(widgetId, userKeys);
    // Assignments decide whether a chat is in work, and chats are indexed by visitor, not by
    // widget. The pass over them is left due, so several widgets loaded in a row cost one pass.
    m_fullPassDue = true;
}

// An update for a widget that is not held is dropped; createUserKey is the way to add one.
void DbService::updateUserKey(qint64 widgetId, const UserKeyMap& userKeys) {
    if (!m_userKeys.contains(widgetId))
        return;
    m_userKeys.insert(widgetId, userKeys);
    m_fullPassDue = true;
}

void DbService::removeUserKey(qint64 widgetId) {
    if (m_userKeys.remove(widgetId))
        m_fullPassDue = true;
}

void DbService::createFastMessage(qint64 id, const fire::FireFastMessage& fastMessage) {
    m_fastMessages.insert(id, fastMessage);
}

// An update for an id that is not held is dropped, so a late update cannot bring back a removed
// entry. updateVisitorKey keeps the same rule.
void DbService::updateFastMessage(qint64 id, const fire::FireFastMessage& fastMessage) {
    if (m_fastMessages.contains(id))
        m_fastMessages.insert(id, fastMessage);
}

void DbService::removeFastMessage(qint64 id) {
    m_fastMessages.remove(id);
}

void DbService::createVisitorKey(const QString& key, const VisitorKeyMap& values) {
    m_visitorKeys.insert(key, values);
}

void DbService::updateVisitorKey(const QString& key, const VisitorKeyMap& values) {
    if (m_visitorKeys.contains(key))
        m_visitorKeys.insert(key, values);
}

void DbService::removeVisitorKey(const QString& key) {
    m_visitorKeys.remove(key);
}

// A visitor already held is neither replaced nor announced again.
void DbService::createVisitor(const fire::Visitor& visitor) {
    const QString key = visitorKeyOf(visitor);
    if (m_visitors.contains(key))
        return;
    m_visitors.insert(key, visitor);
    eventBus().fire(VisitorCreatedEvent{visitor});
    checkVisitorsCount();
}

void DbService::updateVisitorData(const fire::Visitor& visitor) {
    m_visitors.insert(visitorKeyOf(visitor), visitor);
    eventBus().fire(VisitorUpdatedEvent{visitor});
}

void DbService::removeVisitor(const QString& visitorKey) {
    if (!m_visitors.remove(visitorKey))
        return;
    eventBus().fire(VisitorDeletedEvent{visitorKey});
    checkVisitorsCount();
}

// Runs the full pass whether or not one is due, then publishes the totals. Code that fills the
// store through the operations without events needs this to bring the sets up to date.
void DbService::checkCountAllChat() {
    classifyAllChats();
    _checkCounts();
}

// The visitor total is refreshed here alone; the chat totals are taken over unchanged, just as
// _checkCounts takes over the visitor total.
void DbService::checkVisitorsCount() {
    _chatCountsUpdated(
        m_counts.copyWith([&](fire::Counts::Data& data) { data.visitors = m_visitors.size(); }));
}

// Replaces a held record, fires nothing and counts nothing, so many users can be stored ahead of
// one pass.
void DbService::addUserWithoutEvents(const fire::User& user) {
    const auto key = storeKeyOf(user, "load");
    if (!key)
        return;
    storeUser(*key, user);
    // The chats of this visitor keep their classification until the next pass over them.
    const auto [first, last] = m_chatsByVisitor.equal_range(*key);
    for (auto chatKey = first; chatKey != last; ++chatKey) m_staleChats.insert(*chatKey);
}

void DbService::addChatWithoutEvents(const fire::FireChat& chat) {
    const auto key = storeKeyOf(chat, "load");
    if (!key)
        return;
    storeChat(*key, chat);
    // The new chat is in no set yet; the due pass places it.
    m_fullPassDue = true;
}

void DbService::clearUsers() {
    m_users.clear();
    // Every visitor now counts as offline, which can move any chat without operators.
    m_fullPassDue = true;
}

// Everything derived from the chats goes with them, so no full pass becomes due. The published
// totals stay as they were until the next _checkCounts.
void DbService::clearChats() {
    m_chats.clear();
    m_placements.clear();
    m_chatsByVisitor.clear();
    m_staleChats.clear();
    m_my.clear();
    m_other.clear();
    m_lost.clear();
    m_unreadCounts.clear();
    // The sum is kept by differences, so it has to be reset together with the counts it stands
    // for.
    m_unreadSum = 0;
    m_otherPendingSince.clear();
    stopOtherPendingTimer();
}

// The visitor total does not move until checkVisitorsCount is called.
void DbService::addVisitorWithoutEvents(const fire::Visitor& visitor) {
    m_visitors.insert(visitorKeyOf(visitor), visitor);
}

// ---- writes ----

QCoro::Task<> DbService::updateUserStatus(QString userKey, bool online) {
    // The time is stamped for going offline as well as for coming online, and both fields travel
    // in one updateUser call.
    Json fields = Json::object();
    fields["online"] = online;
    fields["lastActiveAt"] = m_time.nowMs();
    co_await updateUser(std::move(userKey), std::move(fields));
}

QCoro::Task<> DbService::sendFire(QString chatKey, QString messageKey, Json message,
                                  bool isUpdate) {
    if (isUpdate)
        co_await updateMessage(std::move(chatKey), std::move(messageKey), std::move(message));
    else
        co_await createMessage(std::move(chatKey), std::move(messageKey), std::move(message));
}

// ---- backend operations: nothing without a backend ----

QCoro::Task<> DbService::init(QString) {
    co_return;
}

QCoro::Task<> DbService::destroy() {
    // Stopped so that no tick classifies chats after the store is shut down; the records
    // themselves stay.
    stopOtherPendingTimer();
    m_otherPendingSince.clear();
    co_return;
}

QCoro::Task<> DbService::sendMessage(QString, Json, std::optional<QString>) {
    co_return;
}
QCoro::Task<> DbService::sendMessageRobot(QString, Json) {
    co_return;
}
QCoro::Task<> DbService::createMessage(QString, QString, Json) {
    co_return;
}
QCoro::Task<> DbService::updateMessage(QString, QString, Json) {
    co_return;
}
QCoro::Task<> DbService::updateChat(QString, Json) {
    co_return;
}
QCoro::Task<> DbService::connectOperator(QString, QString, QStringList) {
    co_return;
}
QCoro::Task<> DbService::disconnectOperator(QString, QString, QStringList) {
    co_return;
}
QCoro::Task<> DbService::setChatStarted(QString) {
    co_return;
}
QCoro::Task<> DbService::joinChatChannel(QString) {
    co_return;
}
QCoro::Task<> DbService::leaveChatChannel(QString) {
    co_return;
}
QCoro::Task<OrderedMap<QString, fire::Message>> DbService::getChatMessages(QString,
                                                                           std::optional<QString>) {
    co_return OrderedMap<QString, fire::Message>{};
}
QCoro::Task<> DbService::onChatMessageCreated(QString, MessageCallback) {
    co_return;
}
QCoro::Task<> DbService::onChatMessageUpdated(QString, MessageCallback) {
    co_return;
}
QCoro::Task<> DbService::onChatMessageRemoved(QString, MessageKeyCallback) {
    co_return;
}
QCoro::Task<> DbService::updateMessagesStatus(QString, QStringList) {
    co_return;
}
QCoro::Task<> DbService::setLastMessageUnread(QString) {
    co_return;
}
QCoro::Task<> DbService::sendPrinting(QString, QString, Json) {
    co_return;
}
QCoro::Task<> DbService::removePrinting(QString, QString) {
    co_return;
}
QCoro::Task<> DbService::updateUser(QString, Json) {
    co_return;
}
QCoro::Task<> DbService::removeListeners() {
    co_return;
}

// ---- classification ----

QString DbService::operatorKey() const {
    const AppData* appData = m_session.appData();
    // The key is an empty string both when there is no application data and when the user has no
    // key.
    return appData ? appData->user().key().value_or(QString()) : QString();
}

std::optional<qint64> DbService::operatorId() const {
    const AppData* appData = m_session.appData();
    return appData ? std::optional<qint64>(appData->user().id()) : std::nullopt;
}

bool DbService::signedInHasToUserId() const {
    const AppData* appData = m_session.appData();
    return appData && appData->user().toUserId().has_value();
}

// Gathers what the classification depends on, so that checkChatInType and _checkChatCount judge
// from the same facts.
DbService::ChatFlags DbService::flagsOf(const fire::FireChat& chat,
                                        const QString& operatorKey) const {
    ChatFlags flags;
    flags.inWork = chat.status() == ChatStatus::work && checkUserInChat(chat, operatorKey);
    flags.unread = chat.unreadCount() > 0;
    const auto& operators = chat.operators();
    // A missing operator list and an empty one mean the same.
    flags.noOperators = !operators || operators->isEmpty();
    flags.iAmOperator = operators && operators->contains(operatorKey);
    const fire::User* visitor = m_users.find(chat.visitor());
    // A visitor whose record has not arrived counts as offline. This is why addUserWithoutEvents
    // marks that visitor's chats as stale.
    flags.visitorOnline = visitor && visitor->online();
    return flags;
}

// Keeps one index entry per chat. When a chat moves from visitor A to visitor B, its entry under A
// is removed and one under B added; with the visitor unchanged the index is left alone, as a
// second insert would duplicate the entry.
std::optional<fire::FireChat> DbService::storeChat(const QString& key, const fire::FireChat& chat) {
    std::optional<fire::FireChat> previous = m_chats.exchange(key, chat);
    if (!previous || previous->visitor() != chat.visitor()) {
        if (previous)
            m_chatsByVisitor.remove(previous->visitor(), key);
        m_chatsByVisitor.insert(chat.visitor(), key);
    }
    return previous;
}

void DbService::storeUser(const QString& key, const fire::User& user) {
    m_users.insert(key, user);
}

// Works out where the chat belongs now and applies the difference from its last placement to the
// sets, the unread sum and the waiting list. Each path that can change a chat's flags must lead
// here sooner or later, or the totals go out of date.
void DbService::_checkChatCount(const QString& chatKey, const fire::FireChat& chat,
                                bool checkAllCounts) {
    const ChatFlags flags = flagsOf(chat, operatorKey());
    const bool waitingWork = flags.inWork && flags.unread;
    Placement placed;
    placed.my = waitingWork && (flags.iAmOperator || (flags.visitorOnline && flags.noOperators));
    placed.colleagues = waitingWork && !flags.noOperators && !flags.iAmOperator;
    // Unlike the other two, this set does not ask for unread messages.
    placed.lost = flags.inWork && flags.noOperators && !flags.visitorOnline;
    // Wider than "my": a chat with 3 unread messages, no operators and an offline visitor is lost,
    // yet its 3 count in the sum. The unread messages of a colleague's chat do not.
    placed.countsUnread = waitingWork && (flags.iAmOperator || flags.noOperators);
    placed.unread = placed.countsUnread ? chat.unreadCount() : 0;

    // Most changes leave a chat where it was: only the sets it enters or leaves are touched.
    Placement& held = m_placements[chatKey];
    if (held.my != placed.my)
        setMember(m_my, chatKey, placed.my);
    if (held.lost != placed.lost)
        setMember(m_lost, chatKey, placed.lost);
    // The number is compared too, since a chat going from 2 to 3 unread messages stays in its sets
    // but changes the sum.
    if (held.countsUnread != placed.countsUnread || held.unread != placed.unread) {
        if (placed.countsUnread)
            setUnread(chatKey, placed.unread);
        else
            removeUnread(chatKey);
    }
    if (placed.colleagues) {
        // A colleague's chat with unread messages: "other" only once it has waited long enough.
        const qint64 now = m_time.nowMs();
        qint64 since = m_otherPendingSince.value(chatKey, kNotWaiting);
        // The wait begins once, on the first pass that finds the chat here. Later passes keep the
        // start time, and a chat already in m_other does not wait again.
        if (since == kNotWaiting && !m_other.contains(chatKey)) {
            since = now;
            m_otherPendingSince.insert(chatKey, since);
            ensureOtherPendingTimer();
        }
        if (since != kNotWaiting && now - since >= kOtherPendingMs) {
            m_other.insert(chatKey);
            forgetOtherPending(chatKey);
        }
    } else if (held.colleagues) {
        // The chat was read, closed or taken over. Its start time is dropped, so a return to this
        // state waits the full time again.
        m_other.remove(chatKey);
        forgetOtherPending(chatKey);
    }
    // Written after the comparisons above, which need the old placement, and before _checkCounts
    // fires its event.
    held = placed;

    m_staleChats.remove(chatKey);
    if (checkAllCounts)
        _checkCounts();
}

void DbService::reclassifyAfterUserChange(const QStringList& userKeys) {
    if (m_fullPassDue) {
        classifyAllChats();
        return;
    }
    // Only the chat's visitor decides among the users, so a user change can move only the
    // chats of that visitor, the chats not looked at since their visitor arrived, and the
    // waiting chats whose wait is over. A waiting chat whose wait is not over would keep
    // waiting: nothing it depends on has changed since its last pass.
    QSet<QString> affected = std::exchange(m_staleChats, {});
    for (const QString& userKey : userKeys) {
        const auto [first, last] = m_chatsByVisitor.equal_range(userKey);
        for (auto chatKey = first; chatKey != last; ++chatKey) affected.insert(*chatKey);
    }
    for (const QString& key : m_otherPendingSince.startedBy(m_time.nowMs() - kOtherPendingMs))
        affected.insert(key);
    // The keys are gathered first because _checkChatCount removes entries from the stale and
    // waiting lists. A chat reached in several ways is classified once, and a key whose chat is
    // gone is skipped.
    for (const QString& key : std::as_const(affected))
        if (const fire::FireChat* chat = m_chats.find(key))
            _checkChatCount(key, *chat);
}

// Settles every reason for a later pass, so both marks are cleared. The totals are not published
// here; the callers follow with _checkCounts.
void DbService::classifyAllChats() {
    for (const auto& [key, chat] : m_chats) _checkChatCount(key, chat);
    m_staleChats.clear();
    m_fullPassDue = false;
}

void DbService::_tickOtherChatPending() {
    // The chats whose wait is over, in the order they began waiting; each is counted at once.
    const QStringList due = m_otherPendingSince.startedBy(m_time.nowMs() - kOtherPendingMs);
    // The loop runs over a list of its own, as each chat that moves to "other" leaves
    // m_otherPendingSince, and the last one to leave stops the timer.
    for (const QString& key : due)
        if (const fire::FireChat* chat = m_chats.find(key))
            _checkChatCount(key, *chat, true);
}

// One repeating timer serves all waiting chats, so a chat may enter "other" up to a tick after its
// wait has ended, unless another pass looks at it sooner.
void DbService::ensureOtherPendingTimer() {
    if (isOtherPendingTimerActive())
        return;
    m_otherPendingTimer = m_time.createTimer();
    connect(m_otherPendingTimer.get(), &AbstractTimer::timeout, this,
            &DbService::_tickOtherChatPending);
    m_otherPendingTimer->start(kOtherPendingTickMs);
}

void DbService::forgetOtherPending(const QString& chatKey) {
    // The timer lives only while some chat waits.
    if (m_otherPendingSince.remove(chatKey) && m_otherPendingSince.isEmpty())
        stopOtherPendingTimer();
}

void DbService::stopOtherPendingTimer() {
    if (!m_otherPendingTimer)
        return;
    // It may be the timer whose signal is running: stop it now, delete it once that returns.
    m_otherPendingTimer->stop();
    // Releasing the pointer leaves the member empty, so a chat that begins to wait right
    // afterwards gets a new timer.
    m_otherPendingTimer.release()->deleteLater();
}

void DbService::_checkCounts() {
    // The chat totals are read from the sets, so the chats must be classified before this call.
    _chatCountsUpdated(fire::Counts(fire::Counts::Data{m_my.size(), m_other.size(), m_lost.size(),
                                                       m_unreadSum, m_counts.visitors()}));
    // Once the application is detached the database backend stops listening for good.
    if (dropsListenersWhenDetached() && m_lifeCycle &&
        m_lifeCycle->lifecycleState() == LifeCycleController::State::Detached)
        detach(removeListeners(), "removeListeners");
}

// The totals are kept before the event goes out, and the event is fired even when they are the
// same as before. A history store keeps its totals to itself.
void DbService::_chatCountsUpdated(const fire::Counts& counts) {
    m_counts = counts;
    if (!isHistoryStore()) {
        qCDebug(lcStore).nospace()
            << "counts my=" << counts.my() << " others=" << counts.others()
            << " lost=" << counts.lost() << " unreadMessages=" << counts.unreadMessages()
            << " visitors=" << counts.visitors();
        eventBus().fire(ChatCountsUpdatedEvent{counts, m_unreadCounts});
    }
}

bool DbService::_checkFastMessage(const fire::FireFastMessage& fastMessage,
                                  const fire::FireChat& chat) const {
    switch (fastMessage.type()) {
        case FastMessageType::account:
            return true;
        case FastMessageType::site:
            return fastMessage.siteId() == chat.siteId();
        case FastMessageType::user:
            // The first test is needed because two absent ids would compare equal, and the message
            // would then match when nobody is signed in.
            return fastMessage.userId() && fastMessage.userId() == operatorId();
    }
    return false;
}

// A record without the flag counts as not flagged.
void DbService::_checkReAuth(const fire::User& user) {
    if (!user.reauth().value_or(false) || m_logoutQueued)
        return;
    // The sign-out destroys this store: it runs after the current operation, never inside it,
    // and only once however many flagged records follow.
    m_logoutQueued = true;
    AppSession* session = &m_session;
    // The call captures the session and not the store. With the store as its context, Qt drops the
    // queued call if the store is destroyed first.
    QMetaObject::invokeMethod(
        this, [session] { session->logout(); }, Qt::QueuedConnection);
}

// The sum moves by the difference from the count that was replaced: with a sum of 10, a chat going
// from 3 to 5 gives 12, and removing that chat then gives 7.
void DbService::setUnread(const QString& chatKey, qint64 count) {
    const qint64 previous = m_unreadCounts.insert(chatKey, count);
    addToUnreadSum(count, previous);
}

void DbService::removeUnread(const QString& chatKey) {
    addToUnreadSum(0, m_unreadCounts.remove(chatKey));
}

void DbService::addToUnreadSum(qint64 added, qint64 removed) {
    // Counts are read within bounds, so this never trips; if it ever did, the sum is counted
    // afresh rather than left to wrap into a negative number.
    qint64 sum = 0;
    // The first step leaves the difference in sum and the second adds the running total; an
    // overflow in the first skips the second. The last test catches a total below zero that came
    // about without overflow.
    if (__builtin_sub_overflow(added, removed, &sum) ||
        __builtin_add_overflow(m_unreadSum, sum, &sum) || sum < 0) {
        qCWarning(lcStore) << "unread sum out of range: counted afresh";
        sum = 0;
        // The callers change m_unreadCounts before they come here, so the fresh count already
        // includes the new value.
        for (const qint64 value : m_unreadCounts.toHash()) {
            // A negative count is taken as zero, and a total too large for the type stops at its
            // maximum.
            if (__builtin_add_overflow(sum, std::max<qint64>(value, 0), &sum)) {
                sum = std::numeric_limits<qint64>::max();
                break;
            }
        }
    }
    m_unreadSum = sum;
}
