/*
 * Holds the services as a flat, growing list for a QML view, with the id, name and initial of each
 * as roles.
 */
#include "screens_desktop/auth/ServiceListModel.h"

void ServiceListModel::append(const QList<Row>& rows) {
    if (rows.isEmpty())
        return;
    // The range is inclusive: with 2 rows held and 3 added it is 2 to 4. An empty batch would end
    // before it starts, hence the return above.
    beginInsertRows({}, m_rows.size(), m_rows.size() + rows.size() - 1);
    m_rows.append(rows);
    endInsertRows();
    emit countChanged();
}

int ServiceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ServiceListModel::data(const QModelIndex& index, int role) const {
    // Also refuses a row past the end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
        case ServiceIdRole:
            return row.id;
        case NameRole:
        case Qt::DisplayRole:
            return row.name;
        case InitialRole:
            // The first character as the reader sees it, so a surrogate pair stays whole.
            return row.name.isEmpty() ? QString()
                                      : row.name.left(row.name.at(0).isHighSurrogate() ? 2 : 1);
        default:
            return {};
    }
}

QHash<int, QByteArray> ServiceListModel::roleNames() const {
    return {{ServiceIdRole, "serviceId"}, {NameRole, "name"}, {InitialRole, "initial"}};
}
