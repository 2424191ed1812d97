/*
 * Holds the composer's files as a flat Qt list model. Uploads address an entry by its id rather
 * than its row, because rows shift when a file is removed during an upload; rowOfId() translates
 * at the moment of each change. Changes are announced through the model's signals, and setters
 * stay silent when the value is the same.
 */
#include "domains/chat/controllers/models/AttachmentListModel.h"

#include <QUrl>

#include <algorithm>

#include "core/config/ConfigPaths.h"

AttachmentListModel::AttachmentListModel(QObject* parent) : QAbstractListModel(parent) {}

int AttachmentListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent must report 0 rows.
    return parent.isValid() ? 0 : count();
}

QVariant AttachmentListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, rows out of range and indexes of another model, which makes the
    // at() below valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries.at(index.row());
    switch (role) {
        case NameRole:
            return entry.attachment.name();
        case PathRole:
            return entry.attachment.path();
        case TypeRole:
            return entry.attachment.type() == AttachmentType::image ? QStringLiteral("image")
                                                                    : QStringLiteral("doc");
        case ErrorRole:
            return entry.error.value_or(QString());
        case ProgressRole:
            return entry.progress.value_or(-1.0);
        case IconRole:
            if (entry.attachment.type() == AttachmentType::image)
                return QString();
            // Encoding keeps special characters from changing the address: "c#" becomes "c%23".
            // The result is plain ASCII, so fromLatin1 loses nothing.
            return getDocumentIcoPath(
                QString::fromLatin1(QUrl::toPercentEncoding(entry.attachment.extension())));
        default:
            return {};
    }
}

QHash<int, QByteArray> AttachmentListModel::roleNames() const {
    return {{NameRole, "name"},   {PathRole, "path"},         {TypeRole, "type"},
            {ErrorRole, "error"}, {ProgressRole, "progress"}, {IconRole, "icon"}};
}

QList<Attachment> AttachmentListModel::attachments() const {
    QList<Attachment> out;
    out.reserve(m_entries.size());
    for (const Entry& entry : m_entries) out << entry.attachment;
    return out;
}

// Ids start at 1 and only grow, also across clear(), so a late upload report cannot hit a newer
// file.
quint64 AttachmentListModel::append(const Attachment& attachment) {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(Entry{m_nextId, attachment, std::nullopt, std::nullopt});
    endInsertRows();
    emit countChanged();
    return m_nextId++;
}

void AttachmentListModel::removeAt(int row) {
    // Also catches the -1 that removeId() passes on for an unknown id.
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

void AttachmentListModel::removeId(quint64 id) {
    removeAt(rowOfId(id));
}

void AttachmentListModel::setError(quint64 id, const std::optional<QString>& error) {
    const int row = rowOfId(id);
    if (row < 0 || m_entries[row].error == error)
        return;
    m_entries[row].error = error;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {ErrorRole});
}

void AttachmentListModel::setProgress(quint64 id, std::optional<double> progress) {
    const int row = rowOfId(id);
    // Clamped before the comparison, so 1.2 after 1.0 counts as no change and sends no signal.
    if (progress)
        progress = std::clamp(*progress, 0.0, 1.0);
    if (row < 0 || m_entries[row].progress == progress)
        return;
    m_entries[row].progress = progress;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {ProgressRole});
}

void AttachmentListModel::clear() {
    // An empty list would give beginRemoveRows the range 0 to -1, which Qt does not allow.
    if (m_entries.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    m_entries.clear();
    endRemoveRows();
    emit countChanged();
}

// A linear search; -1 means that the id is no longer listed.
int AttachmentListModel::rowOfId(quint64 id) const {
    for (int row = 0; row < count(); ++row)
        if (m_entries.at(row).id == id)
            return row;
    return -1;
}
