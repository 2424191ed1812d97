/*
 * Holds the replies of the quick-replies list in display order and announces each change to the
 * attached views. A new filter swaps the whole list through a reset, while a created, edited or
 * deleted reply goes through a single-row change found by its key. Views read a reply either
 * flattened to one line or as stored.
 */
#include "screens_desktop/chat/show/fast_message/FastMessageListModel.h"

int FastMessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FastMessageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const fire::FireFastMessage& reply = m_rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case TextRole: {
            QString line = reply.text();
            // The pair goes first so that it becomes one blank: "a\r\nb" gives "a b", where
            // replacing the single characters first would give two blanks.
            line.replace(QLatin1String("\r\n"), QLatin1String(" "));
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            line.replace(QLatin1Char('\r'), QLatin1Char(' '));
            return line;
        }
        case FullTextRole:
            return reply.text();
        default:
            return {};
    }
}

QHash<int, QByteArray> FastMessageListModel::roleNames() const {
    return {{TextRole, "text"}, {FullTextRole, "fullText"}};
}

std::optional<fire::FireFastMessage> FastMessageListModel::at(int row) const {
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}

void FastMessageListModel::setRows(const QList<fire::FireFastMessage>& rows) {
    // Taken before the swap, so that countChanged is emitted only when the new list has another
    // length.
    const int before = count();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (before != count())
        emit countChanged();
}

void FastMessageListModel::insertTop(const fire::FireFastMessage& reply) {
    beginInsertRows({}, 0, 0);
    m_rows.prepend(reply);
    endInsertRows();
    emit countChanged();
}

bool FastMessageListModel::replace(const fire::FireFastMessage& reply) {
    // A reply without a key matches no row, so it ends in false like an unknown key.
    const int row = reply.key() ? rowOf(*reply.key()) : -1;
    if (row < 0)
        return false;
    m_rows[row] = reply;
    // No role list is given, so views re-read both the one-line and the full text.
    emit dataChanged(index(row), index(row));
    return true;
}

bool FastMessageListModel::removeKey(qint64 key) {
    const int row = rowOf(key);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
    return true;
}

int FastMessageListModel::rowOf(qint64 key) const {
    // Linear search from the top; the first row with the key wins.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).key() == key)
            return row;
    return -1;
}
