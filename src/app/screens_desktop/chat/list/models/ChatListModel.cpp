/*
 * Serves chats to a QML table as rows whose texts data() works out on request from the row's chat,
 * the store and the clock. The row list owns the rows, one hash leads from a chat key to its row,
 * and a multi-hash leads from a user key to the chats that show that user. Every method that
 * changes the rows keeps the three in step, so indexOf and userChanged find rows without scanning
 * the list. The store is set separately; without it the roles that need it give empty values.
 */
#include "screens_desktop/chat/list/models/ChatListModel.h"

#include <QVariantMap>

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "screens_desktop/chat/list/ChatRowText.h"

ChatListModel::ChatListModel(bool historyMode, std::function<QString()> ownKey,
                             std::function<qint64()> nowMs, QObject* parent)
    : QAbstractListModel(parent)
    , m_historyMode(historyMode)
    , m_ownKey(std::move(ownKey))
    , m_nowMs(std::move(nowMs)) {}

void ChatListModel::setStore(DbService* store) {
    m_store = store;
}

// The list is flat: only the invalid root index has rows, so a view that asks for the children of
// a row gets 0.
int ChatListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
    return {
        {ChatKeyRole, "chatKey"},
        {VisitorNameRole, "visitorName"},
        {VisitorPhotoRole, "visitorPhoto"},
        {VisitorOnlineRole, "visitorOnline"},
        {VisitorChannelRole, "visitorChannel"},
        {CreatedTextRole, "createdText"},
        {OperatorsRole, "operators"},
        {HighlightedRole, "unreadRow"},
        {ActivityShownRole, "activityShown"},
        {ActivityTextRole, "activityText"},
        {LastKindRole, "lastKind"},
        {LastTextRole, "lastText"},
        {SenderPhotoRole, "senderPhoto"},
        {UnreadByVisitorRole, "unreadByVisitor"},
        {UnreadBadgeRole, "unreadBadge"},
        {MessagesBadgeRole, "messagesBadge"},
        {WaitingTextRole, "waitingText"},
        {StatusTextRole, "statusText"},
        {StatusLostRole, "statusLost"},
    };
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    // Refuses invalid, nested and out-of-range indexes, so the m_rows.at() below stays within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const fire::FireChat& chat = m_rows.at(index.row())->chat;
    const DbService* store = m_store.data();
    switch (role) {
        case ChatKeyRole:
            return keyOf(chat);
        case VisitorNameRole:
            return store && store->users().contains(chat.visitor())
                       ? store->getUserName(chat.visitor())
                       : QString();
        case VisitorPhotoRole:
            return store ? store->getUserPhoto(chat.visitor()) : QString();
        case VisitorOnlineRole: {
            const fire::User* visitor = store ? store->users().find(chat.visitor()) : nullptr;
            return visitor && visitor->online();
        }
        case VisitorChannelRole: {
            const fire::User* visitor = store ? store->users().find(chat.visitor()) : nullptr;
            return visitor ? visitor->getIntegrationType().value_or(QString()) : QString();
        }
        case CreatedTextRole:
            return ChatRowText::createdText(chat, dateContext());
        case OperatorsRole: {
            // One entry per operator key, in place, so avatars keep their offsets; a key the
            // store does not know leaves an empty place.
            QVariantList operators;
            for (const QString& key : chat.operators().value_or(QStringList())) {
                const fire::User* user = store ? store->users().find(key) : nullptr;
                // An operator the store does not know is never dimmed, since there is no online
                // state to judge by; history rows dim nobody.
                operators.append(QVariantMap{
                    {QStringLiteral("known"), user != nullptr},
                    {QStringLiteral("photo"),
                     user ? store->getUserPhoto(key, chat.widgetId()) : QString()},
                    {QStringLiteral("name"), user ? user->getUserName(chat.widgetId()) : QString()},
                    {QStringLiteral("dimmed"), !m_historyMode && user && !user->online()},
                });
            }
            return operators;
        }
        case HighlightedRole:
            return !m_historyMode && chat.unreadCount() >= 1;
        // Asks whether there is an activity at all, which an empty activity text alone would not
        // tell.
        case ActivityShownRole:
            return store &&
                   ChatRowText::activityText(chat, *store, m_ownKey(), m_historyMode).has_value();
        case ActivityTextRole:
            return store ? ChatRowText::activityText(chat, *store, m_ownKey(), m_historyMode)
                               .value_or(QString())
                         : QString();
        case LastKindRole:
        case LastTextRole:
        case SenderPhotoRole:
        case UnreadByVisitorRole: {
            if (!store)
                return {};
            // Four roles share this summary, and it is worked out again for each role a view asks
            // for.
            const auto info = ChatRowText::lastMessage(chat, *store, m_historyMode);
            if (role == LastKindRole)
                return info.kind;
            if (role == LastTextRole)
                return info.text;
            if (role == SenderPhotoRole)
                return info.senderPhoto;
            return info.unreadByVisitor;
        }
        case UnreadBadgeRole:
            return !m_historyMode && chat.unreadCount() != 0
                       ? QStringLiteral("+") + QString::number(chat.unreadCount())
                       : QString();
        // The two badges add up to the total in the live list: with 10 messages of which 3 are
        // unread, this one gives 7 and the unread badge "+3". History has no unread badge and
        // gives 10.
        case MessagesBadgeRole:
            return m_historyMode ? chat.messagesCount() : chat.messagesCount() - chat.unreadCount();
        case WaitingTextRole:
            return ChatRowText::waitingText(chat, m_nowMs(), m_historyMode);
        case StatusTextRole:
            if (!m_historyMode)
                return QString();
            // A history row knows two outcomes: any status other than lost reads as closed.
            return chat.status() == ChatStatus::lost ? LocaleKeys::missed() : LocaleKeys::closed();
        case StatusLostRole:
            return chat.status() == ChatStatus::lost;
        default:
            return {};
    }
}

QList<fire::FireChat> ChatListModel::chats() const {
    QList<fire::FireChat> list;
    list.reserve(m_rows.size());
    for (const auto& row : m_rows) list.append(row->chat);
    return list;
}

// The row carries its own number, so this answer is right only while each change to the order
// renumbers the rows it shifted.
int ChatListModel::indexOf(const QString& chatKey) const {
    const Row* row = m_rowOfKey.value(chatKey, nullptr);
    return row ? row->index : -1;
}

void ChatListModel::setChats(const QList<fire::FireChat>& chats) {
    // Compared before the rows are cleared, so that replacing 20 chats by 20 others resets the
    // model without a count signal.
    const bool countChanges = chats.size() != m_rows.size();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(chats.size());
    m_rowOfKey.clear();
    m_chatsOfUser.clear();
    for (const auto& chat : chats) {
        m_rows.append(std::make_shared<Row>(Row{chat, 0}));
        // The plain pointer stays valid when the list grows or reorders, because the list holds
        // shared pointers and the row itself never moves in memory.
        m_rowOfKey.insert(keyOf(chat), m_rows.last().get());
        indexUsers(chat);
    }
    // Rows were created with index 0 as a placeholder; this gives them their real numbers before
    // views read the model again.
    reindexFrom(0);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// The row may be 0 up to the row count, which appends. Inserting at 1 among three rows turns the
// old rows 1 and 2 into 2 and 3.
void ChatListModel::insertChat(int row, const fire::FireChat& chat) {
    beginInsertRows({}, row, row);
    m_rows.insert(row, std::make_shared<Row>(Row{chat, row}));
    m_rowOfKey.insert(keyOf(chat), m_rows.at(row).get());
    indexUsers(chat);
    reindexFrom(row);
    endInsertRows();
    emit countChanged();
}

void ChatListModel::removeChat(int row) {
    beginRemoveRows({}, row, row);
    // Holds the row until the method ends: its chat is still needed to find which user and key
    // entries to drop, and the key hash has a plain pointer to it until then.
    const std::shared_ptr<Row> gone = m_rows.takeAt(row);
    unindexUsers(gone->chat);
    m_rowOfKey.remove(keyOf(gone->chat));
    reindexFrom(row);
    endRemoveRows();
    emit countChanged();
}

void ChatListModel::replaceChat(int row, const fire::FireChat& chat, int toRow) {
    // Moving row 1 to 3 passes Qt 4 as the destination, moving 3 to 1 passes 1. An unchanged row
    // must skip this, as Qt refuses a move onto its own place.
    if (toRow != row) {
        // Qt's destination is an index of the list before the move.
        beginMoveRows({}, row, row, {}, toRow > row ? toRow + 1 : toRow);
        m_rows.move(row, toRow);
        // Only rows between the two ends shift: a move from 1 to 3 renumbers 1, 2 and 3.
        for (int i = std::min(row, toRow); i <= std::max(row, toRow); ++i) m_rows[i]->index = i;
        endMoveRows();
    }
    Row& target = *m_rows[toRow];
    // Must come before the new chat is stored: the users to drop are read from the old chat, and
    // an operator who has just left would otherwise stay linked to this row.
    unindexUsers(target.chat);
    const QString oldKey = keyOf(target.chat);
    target.chat = chat;
    // The row object is reused, so its entry in the key hash needs changing only when the key
    // itself differs.
    if (keyOf(chat) != oldKey) {
        m_rowOfKey.remove(oldKey);
        m_rowOfKey.insert(keyOf(chat), &target);
    }
    indexUsers(chat);
    const QModelIndex changed = index(toRow);
    // Naming no roles tells views that every role may have changed.
    emit dataChanged(changed, changed);
}

// Walks the chat keys stored for the user and turns each into its present row, so moves need no
// update of the user index. Returns 0 when no row shows the user.
int ChatListModel::userChanged(const QString& userKey) {
    int refreshed = 0;
    const auto [first, last] = m_chatsOfUser.equal_range(userKey);
    for (auto it = first; it != last; ++it) {
        const int row = indexOf(*it);
        if (row < 0)
            continue;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
        ++refreshed;
    }
    return refreshed;
}

void ChatListModel::refreshWaitingTimes() {
    // Besides sparing history rows, this keeps an empty list from asking for row -1 as the end of
    // the range.
    if (m_rows.isEmpty() || m_historyMode)
        return;
    // The creation time too: "today" becomes "yesterday" at midnight.
    emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1),
                     {WaitingTextRole, CreatedTextRole});
}

DateContext ChatListModel::dateContext() const {
    DateContext context = DateContext::current();
    // Replaces the system's time by the model's clock, so creation and waiting texts in a row are
    // reckoned from the same source.
    context.now = QDateTime::fromMSecsSinceEpoch(m_nowMs()).toLocalTime();
    return context;
}

QString ChatListModel::keyOf(const fire::FireChat& chat) {
    return chat.key().value_or(QString());
}

// A set, so a visitor who also sent the last message and is typing counts once and the row is
// refreshed once. Any new user shown in a row has to be added here, or that user's changes will
// not reach it.
QSet<QString> ChatListModel::usersOf(const fire::FireChat& chat) {
    QSet<QString> users{chat.visitor()};
    for (const QString& key : chat.operators().value_or(QStringList())) users.insert(key);
    if (const auto& last = chat.lastMessage()) {
        users.insert(last->sender());
        if (last->target())
            users.insert(*last->target());
    }
    if (const auto& activity = chat.userActivity())
        for (const auto& [key, kind] : *activity) users.insert(key);
    return users;
}

void ChatListModel::indexUsers(const fire::FireChat& chat) {
    const QString chatKey = keyOf(chat);
    for (const QString& user : usersOf(chat)) m_chatsOfUser.insert(user, chatKey);
}

// Removes only the pairs of user and this chat, leaving the user's other chats linked. It needs
// the same chat contents that indexUsers was given.
void ChatListModel::unindexUsers(const fire::FireChat& chat) {
    const QString chatKey = keyOf(chat);
    for (const QString& user : usersOf(chat)) m_chatsOfUser.remove(user, chatKey);
}

void ChatListModel::reindexFrom(int row) {
    for (int i = row; i < m_rows.size(); ++i) m_rows[i]->index = i;
}
