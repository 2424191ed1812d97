/*
 * Presents a list of operator keys to a view and looks each operator up in the store when a role
 * is read. The model holds keys alone, so names, photos and status are as current as the store.
 * Because a changed record doesn't change the keys, setKeys handles membership and order, while
 * userChanged makes the view read one row again.
 */
#include "screens_desktop/home/sidebar/OperatorListModel.h"

#include <QSet>

#include "core/infrastructure/firebase/service/DbService.h"

OperatorListModel::OperatorListModel(LastActiveText lastActive, QObject* parent)
    : QAbstractListModel(parent), m_lastActive(std::move(lastActive)) {}

void OperatorListModel::setStore(DbService* store) {
    m_store = store;
}

int OperatorListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

QHash<int, QByteArray> OperatorListModel::roleNames() const {
    return {{UserKeyRole, "userKey"},
            {NameRole, "name"},
            {PhotoRole, "photo"},
            {OnlineRole, "online"},
            {LastActiveRole, "lastActive"}};
}

QVariant OperatorListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& key = m_keys.at(index.row());
    // The store can be gone or not know the key; the row then stays, with empty texts and shown as
    // offline.
    const fire::User* user = m_store ? m_store->users().find(key) : nullptr;
    switch (role) {
        case UserKeyRole:
            return key;
        case NameRole:
            return user ? user->getUserName() : QString();
        case PhotoRole:
            return user ? m_store->getUserPhoto(key) : QString();
        case OnlineRole:
            return user && user->online();
        case LastActiveRole:
            return user && m_lastActive ? m_lastActive(*user) : QString();
        default:
            return {};
    }
}

// From A, B, C to C, A, D: B is removed, C moves from row 1 to row 0, A already fits, and D is
// inserted at row 2. The keys passed in are expected to be distinct.
void OperatorListModel::setKeys(const QStringList& keys) {
    const int countBefore = static_cast<int>(m_keys.size());
    // Rows whose key is gone leave, from the end so the rows before keep their places.
    const QSet<QString> wanted(keys.begin(), keys.end());
    for (int row = static_cast<int>(m_keys.size()) - 1; row >= 0; --row) {
        if (wanted.contains(m_keys.at(row)))
            continue;
        beginRemoveRows({}, row, row);
        m_keys.removeAt(row);
        endRemoveRows();
    }
    // Then each place gets its key: moved up from further down, or inserted.
    for (int row = 0; row < keys.size(); ++row) {
        if (row < m_keys.size() && m_keys.at(row) == keys.at(row))
            continue;
        // The rows above are settled, so the search starts here. A hit lies below this row, so the
        // move goes upward and the target index is the row itself.
        const int from = static_cast<int>(m_keys.indexOf(keys.at(row), row));
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, row);
            m_keys.move(from, row);
            endMoveRows();
        } else {
            beginInsertRows({}, row, row);
            m_keys.insert(row, keys.at(row));
            endInsertRows();
        }
    }
    // Moves alone, or as many inserts as removals, leave the count as it was.
    if (m_keys.size() != countBefore)
        emit countChanged();
}

void OperatorListModel::userChanged(const QString& userKey) {
    const int row = static_cast<int>(m_keys.indexOf(userKey));
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}
