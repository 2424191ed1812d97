/*
 * Lists the keys of the opened chats as rows and marks the selected one. Only keys, the selection
 * and unread counts are held here; chat and visitor are looked up in the store at each data()
 * call. Views therefore learn of a change in the store only when chatChanged or userChanged is
 * called.
 */
#include "screens_desktop/chat/list/models/OpenedChatsModel.h"

#include "core/infrastructure/firebase/service/DbService.h"

OpenedChatsModel::OpenedChatsModel(QObject* parent) : QAbstractListModel(parent) {}

void OpenedChatsModel::setStore(DbService* store) {
    m_store = store;
}

int OpenedChatsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

QHash<int, QByteArray> OpenedChatsModel::roleNames() const {
    return {
        {ChatKeyRole, "chatKey"},
        {SelectedRole, "selected"},
        {ShownRole, "shown"},
        {VisitorNameRole, "visitorName"},
        {VisitorPhotoRole, "visitorPhoto"},
        {VisitorOnlineRole, "visitorOnline"},
        {VisitorChannelRole, "visitorChannel"},
        {UnreadBadgeRole, "unreadBadge"},
    };
}

QVariant OpenedChatsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& key = m_keys.at(index.row());
    const DbService* store = m_store.data();
    // Each lookup depends on the one before, so a visitor that is not null proves that store and
    // chat are not null either. The visitor roles below rely on this when they use both.
    const fire::FireChat* chat = store ? store->chats().find(key) : nullptr;
    const fire::User* visitor = chat ? store->users().find(chat->visitor()) : nullptr;
    switch (role) {
        case ChatKeyRole:
            return key;
        case SelectedRole:
            return key == m_selected;
        case ShownRole:
            return visitor != nullptr;
        case VisitorNameRole:
            return visitor ? visitor->getUserName() : QString();
        case VisitorPhotoRole:
            return visitor ? store->getUserPhoto(chat->visitor()) : QString();
        case VisitorOnlineRole:
            return visitor && visitor->online();
        case VisitorChannelRole:
            return visitor ? visitor->getIntegrationType().value_or(QString()) : QString();
        case UnreadBadgeRole: {
            const qint64 unread = m_unread.value(key);
            return unread > 0 ? QStringLiteral("+") + QString::number(unread) : QString();
        }
        default:
            return {};
    }
}

// A chat opened again keeps its first place and sends no signals.
void OpenedChatsModel::append(const QString& chatKey) {
    if (m_keys.contains(chatKey))
        return;
    const int row = static_cast<int>(m_keys.size());
    beginInsertRows({}, row, row);
    m_keys.append(chatKey);
    endInsertRows();
    emit countChanged();
}

void OpenedChatsModel::remove(const QString& chatKey) {
    const int row = static_cast<int>(m_keys.indexOf(chatKey));
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_keys.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

void OpenedChatsModel::setSelected(const QString& chatKey) {
    if (chatKey == m_selected)
        return;
    const QString previous = m_selected;
    // Stored before the refresh, because views may call data() while dataChanged is being sent and
    // would still see the old selection.
    m_selected = chatKey;
    // The old row loses its mark and the new one gains it; "" or a key that is not in the list has
    // no row and is skipped.
    for (const QString& key : {previous, chatKey})
        if (const int row = static_cast<int>(m_keys.indexOf(key)); row >= 0)
            refresh(row, {SelectedRole});
}

void OpenedChatsModel::setUnreadCounts(const UnreadCounts& counts) {
    // The old counts are kept for comparison while the new ones are already in place for data(). A
    // chat going from 2 to 3 is refreshed, one staying at 2 is not.
    const UnreadCounts previous = m_unread;
    m_unread = counts;
    for (int row = 0; row < m_keys.size(); ++row)
        if (previous.value(m_keys.at(row)) != counts.value(m_keys.at(row)))
            refresh(row, {UnreadBadgeRole});
}

void OpenedChatsModel::chatChanged(const QString& chatKey) {
    if (const int row = static_cast<int>(m_keys.indexOf(chatKey)); row >= 0)
        refresh(row);
}

void OpenedChatsModel::userChanged(const QString& userKey) {
    if (!m_store)
        return;
    for (int row = 0; row < m_keys.size(); ++row) {
        // Rows keep no visitor key, so it is read from the stored chat; a chat the store lacks
        // cannot match.
        const fire::FireChat* chat = m_store->chats().find(m_keys.at(row));
        if (chat && chat->visitor() == userKey)
            refresh(row);
    }
}

// An empty role list means all roles to Qt.
void OpenedChatsModel::refresh(int row, const QList<int>& roles) {
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, roles);
}
