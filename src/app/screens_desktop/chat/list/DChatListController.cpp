/*
 * Keeps the rows of the active tab and the set of opened chats in step with the store and the
 * session's events. loadChats() rebuilds all rows at start and on a tab change; in between,
 * placeChat() inserts, moves or removes a single row as events arrive. The selected chat is
 * m_openedChatKey, while m_opened also holds chats that are open but not selected. onInit()
 * subscribes and starts the waiting-time tick, and onClose() ends both and releases the
 * conversations of the opened chats.
 */
#include "screens_desktop/chat/list/DChatListController.h"

#include <algorithm>

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/time/TimeSource.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatCreatedEvent.h"
#include "domains/chat/events/ChatDeletedEvent.h"
#include "domains/chat/events/ChatSelectedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"
#include "screens_desktop/chat/list/ChatOrder.h"

namespace {

// The index is clamped, so -1 gives the first type and 7 the last. The array is static, which
// keeps the returned reference valid, and it is filled on the first call.
const QString& typeOfTab(int index) {
    static const QString types[] = {DbService::kMy, DbService::kOther, DbService::kLost};
    return types[std::clamp(index, 0, 2)];
}

bool endsTheChat(ChatStatus status) {
    return status == ChatStatus::ended || status == ChatStatus::auto_ended ||
           status == ChatStatus::lost;
}

}  // namespace

DChatListController::DChatListController(DbService* store, AppSession& session, TimeSource& time,
                                         ChatCloser closeChatControllers, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_session(session)
    , m_time(time)
    , m_closeChatControllers(std::move(closeChatControllers))
    , m_events(session.eventBus()) {
    // Passed as a function, so the key is looked up at each call and follows the session's current
    // user; without app data it is empty. It refers to the session, which therefore has to outlive
    // the model, as does the time source below.
    auto ownKey = [&session] {
        const AppData* data = session.appData();
        return data ? data->user().key().value_or(QString()) : QString();
    };
    m_chats = std::make_unique<ChatListModel>(false, ownKey, [&time] { return time.nowMs(); });
    m_chats->setStore(store);
    m_opened = std::make_unique<OpenedChatsModel>();
    m_opened->setStore(store);
}

DChatListController::~DChatListController() = default;

void DChatListController::onInit() {
    if (m_store) {
        // The events bring later changes only, so the starting counts are taken from the store.
        m_counts = m_store->counts();
        m_unreadCounts = m_store->unreadCounts();
        m_opened->setUnreadCounts(m_unreadCounts);
    }
    m_events.on<ChatCountsUpdatedEvent>([this](const auto& e) { onCounts(e); });
    m_events.on<ChatCreatedEvent>([this](const auto& e) { onChatCreated(e); });
    m_events.on<ChatUpdatedEvent>([this](const auto& e) { onChatUpdated(e); });
    m_events.on<ChatDeletedEvent>([this](const auto& e) { onChatDeleted(e); });
    m_events.on<ChatUserUpdatedEvent>([this](const auto& e) { onUserUpdated(e); });
    loadChats();
    // Waiting times grow without any chat event, so a timer has to refresh them.
    m_waitingTick = m_time.createTimer(this);
    connect(m_waitingTick.get(), &AbstractTimer::timeout, m_chats.get(),
            &ChatListModel::refreshWaitingTimes);
    m_waitingTick->start(kWaitingTickMs);
}

// Handlers and tick stop first, so nothing the callbacks set off reaches this controller through
// its subscriptions. The loop walks a copy of the keys, so a callback may change the opened list
// meanwhile.
void DChatListController::onClose() {
    m_events.offAll();
    if (m_waitingTick)
        m_waitingTick->stop();
    // None of the opened chats' conversations may outlive the list (and serve the next
    // operator after a sign-out).
    for (const QString& key : QStringList(m_opened->keys()))
        if (m_closeChatControllers)
            m_closeChatControllers(key);
}

QString DChatListController::chatType() const {
    return typeOfTab(m_activeTabIndex);
}

DbService* DChatListController::store() const {
    return m_store;
}

// openChat() takes a key without asking the store, so the selected chat may not be there yet;
// until it is, the title stays empty.
bool DChatListController::openedChatLoaded() const {
    return !m_openedChatKey.isEmpty() && m_store && m_store->chats().contains(m_openedChatKey);
}

QString DChatListController::openedChatTitle() const {
    if (!openedChatLoaded())
        return {};
    const fire::FireChat* chat = m_store->chats().find(m_openedChatKey);
    return m_store->getUserName(chat->visitor());
}

void DChatListController::setSectionShown(bool shown) {
    m_sectionShown = shown;
}

// The chat selected before stays in m_opened; only the selection moves.
void DChatListController::openChat(const QString& key, bool connectOperator) {
    if (key.isEmpty() || key == m_openedChatKey)
        return;
    m_opened->append(key);
    m_openedChatKey = key;
    // Belongs to this opening alone: opening another chat without the flag clears it.
    m_connectOperatorKey = connectOperator ? key : QString();
    // All state is set before the signals and the event go out, so their receivers see the new
    // selection.
    m_opened->setSelected(key);
    emit openedChatKeyChanged();
    emit openedChatChanged();
    m_session.eventBus().fire(ChatSelectedEvent{key});
}

// An empty key only drops the selection and keeps the chat opened; a given key also removes that
// chat and releases its conversation. With A selected and B open beside it, closing B leaves A
// selected.
void DChatListController::closeChat(const QString& key) {
    if (!m_openedChatKey.isEmpty() && (key.isEmpty() || key == m_openedChatKey)) {
        m_openedChatKey.clear();
        m_opened->setSelected({});
        emit openedChatKeyChanged();
        emit openedChatChanged();
    }
    if (key.isEmpty() || !m_opened->contains(key))
        return;
    // Removed before the callback runs, so a nested call for the same key finds nothing left to
    // close.
    m_opened->remove(key);
    if (m_closeChatControllers)
        m_closeChatControllers(key);
}

void DChatListController::setActiveTabIndex(int index) {
    // Runs before the index is checked, so choosing the current tab again also drops the
    // selection.
    closeChat();
    if (index == m_activeTabIndex || index < 0 || index > 2)
        return;
    // Has to precede loadChats(), which takes the tab from this index through chatType().
    m_activeTabIndex = index;
    emit activeTabIndexChanged();
    loadChats();
}

void DChatListController::loadChats() {
    if (!m_store)
        return;
    QList<fire::FireChat> chats = m_store->getChatsByType(chatType());
    if (ChatOrder::isSorted(chatType())) {
        const QString type = chatType();
        // A stable sort leaves chats that compare equal in the order the store gave them.
        std::stable_sort(chats.begin(), chats.end(), [&type](const auto& a, const auto& b) {
            return ChatOrder::before(type, a, b);
        });
    }
    m_chats->setChats(chats);
}

// A binary search, so the rows other than skipRow must already be in ChatOrder's order. A chat
// equal to others goes after them.
int DChatListController::sortedRowFor(const fire::FireChat& chat, int skipRow) const {
    // The first place whose chat stands after `chat`, in the list without `skipRow`.
    const QString type = chatType();
    const ChatListModel& rows = *m_chats;
    int low = 0;
    int high = rows.rowCount() - (skipRow >= 0 ? 1 : 0);
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // Maps a place in the shortened list to a real row. With 4 rows and skipRow 1, high starts
        // at 3 and the places 0, 1, 2 stand for rows 0, 2, 3.
        const int row = skipRow >= 0 && mid >= skipRow ? mid + 1 : mid;
        if (ChatOrder::before(type, chat, rows.at(row)))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The row's presence and the chat's membership in the tab decide together: insert, move, remove,
// or nothing when it has no row and doesn't belong.
void DChatListController::placeChat(const fire::FireChat& chat) {
    if (!m_store || !chat.key())
        return;
    const QString& key = *chat.key();
    const int row = m_chats->indexOf(key);
    const bool inTab = m_store->checkChatInType(chat, chatType());
    const bool sorted = ChatOrder::isSorted(chatType());
    if (row < 0) {
        // Here -1 means that no row is skipped. Unsorted tabs take new chats at the end.
        if (inTab)
            m_chats->insertChat(sorted ? sortedRowFor(chat, -1) : m_chats->rowCount(), chat);
    } else if (inTab) {
        // The chat's own row is left out of the search, as its old place says nothing about the
        // new one. On an unsorted tab it stays where it is.
        m_chats->replaceChat(row, chat, sorted ? sortedRowFor(chat, row) : row);
    } else {
        m_chats->removeChat(row);
    }
}

void DChatListController::onCounts(const ChatCountsUpdatedEvent& event) {
    if (!(m_counts == event.counts)) {
        m_counts = event.counts;
        emit countsChanged();
    }
    // Passed on even when the totals compared above are unchanged.
    m_unreadCounts = event.unreadCounts;
    m_opened->setUnreadCounts(m_unreadCounts);
}

void DChatListController::onChatCreated(const ChatCreatedEvent& event) {
    // A chat that already has a row is left alone; later changes to it come through
    // onChatUpdated().
    if (!event.chat.key() || m_chats->indexOf(*event.chat.key()) >= 0)
        return;
    placeChat(event.chat);
    m_opened->chatChanged(*event.chat.key());
    if (*event.chat.key() == m_openedChatKey)
        emit openedChatChanged();
}

void DChatListController::onChatUpdated(const ChatUpdatedEvent& event) {
    if (event.fromHistory || !event.chat.key())
        return;
    const QString key = *event.chat.key();
    // Closing clears m_openedChatKey if this chat was selected, so the test at the end fails and
    // openedChatChanged isn't emitted twice.
    if (endsTheChat(event.chat.status()) && m_opened->contains(key))
        closeChat(key);
    placeChat(event.chat);
    m_opened->chatChanged(key);
    if (key == m_openedChatKey)
        emit openedChatChanged();
}

void DChatListController::onChatDeleted(const ChatDeletedEvent& event) {
    if (event.fromHistory || event.chatKey.isEmpty())
        return;
    // The row goes without asking the store whether the chat belongs to the tab, unlike in
    // placeChat().
    if (const int row = m_chats->indexOf(event.chatKey); row >= 0)
        m_chats->removeChat(row);
    closeChat(event.chatKey);
}

void DChatListController::onUserUpdated(const ChatUserUpdatedEvent& event) {
    if (!m_store || !event.user.key())
        return;
    const QString& userKey = *event.user.key();
    m_chats->userChanged(userKey);
    m_opened->userChanged(userKey);
    // Whether a chat belongs to a tab hangs on one user alone: its visitor being online.
    const QString type = chatType();
    for (const QString& chatKey : m_store->chatKeysOfVisitor(userKey)) {
        const fire::FireChat* chat = m_store->chats().find(chatKey);
        // Only chats whose membership disagrees with the rows are placed again: one that now
        // belongs gains a row, one that no longer does loses it. The rest keep their places, since
        // ChatOrder compares unread counts and message times, not users.
        if (chat && m_store->checkChatInType(*chat, type) != (m_chats->indexOf(chatKey) >= 0))
            placeChat(*chat);
    }
    // The title is the visitor's name from the store, so it is announced again after any user's
    // change while the opened chat is loaded.
    if (m_store->chats().contains(m_openedChatKey))
        emit openedChatChanged();
}
