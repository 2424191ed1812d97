/*
 * Presents an ordered map of messages as a flat Qt list in which a row number is the position of a
 * key in the map. Reads go from row to entry. The writers look the key up first to choose between
 * changing a row and adding or removing one, and wrap each structural change in the begin and end
 * calls that attached views rely on. countChanged follows only when the number of rows has
 * changed.
 */
#include "domains/chat/controllers/models/MessageListModel.h"

#include "core/util/records/EnumTraits.h"

namespace {

template <class E>
QString wireName(E value) {
    // The enum value is itself the table index, so wireNames must list its names in the order of
    // the enumerators, counted from 0 without gaps.
    return QString::fromLatin1(EnumTraits<E>::wireNames[static_cast<size_t>(value)]);
}

}  // namespace

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no rows below an item, so only the invalid root index reports the messages.
    return parent.isValid() ? 0 : count();
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, foreign and out-of-range indexes before the row is used to reach into
    // the map.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& [key, message] = m_messages.at(index.row());
    switch (role) {
        case KeyRole:
            return key;
        case IdRole:
            return message.id() ? QVariant(*message.id()) : QVariant();
        case TypeRole:
            return wireName(message.type());
        case SubTypeRole:
            return message.subType() ? wireName(*message.subType()) : QString();
        case SenderRole:
            return message.sender();
        case SentAtRole:
            return message.sentAt().value_or(0);
        case StatusRole:
            return wireName(message.status());
        case TextRole:
            return message.text().value_or(QString());
        case PreviewRole:
            return message.preview().value_or(QString());
        case UrlRole:
            return message.url().value_or(QString());
        case TargetRole:
            return message.target().value_or(QString());
        case FilenameRole:
            return message.filename().value_or(QString());
        case IconRole:
            return message.icon().value_or(QString());
        case SizeRole:
            return message.size().value_or(-1);
        default:
            return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {
        {KeyRole, "key"},         {IdRole, "messageId"},  {TypeRole, "type"},
        {SubTypeRole, "subType"}, {SenderRole, "sender"}, {SentAtRole, "sentAt"},
        {StatusRole, "status"},   {TextRole, "text"},     {PreviewRole, "preview"},
        {UrlRole, "url"},         {TargetRole, "target"}, {FilenameRole, "filename"},
        {IconRole, "icon"},       {SizeRole, "size"},
    };
}

std::optional<fire::Message> MessageListModel::message(const QString& key) const {
    if (const auto* held = m_messages.find(key))
        return *held;
    return std::nullopt;
}

void MessageListModel::put(const QString& key, const fire::Message& message) {
    const qsizetype row = m_messages.indexOf(key);
    if (row >= 0) {
        // An equal message emits nothing, which spares the views a needless refresh.
        if (*m_messages.find(key) == message)
            return;
        // The row was looked up before this call, so the signal below relies on insert() leaving a
        // held key at its position.
        m_messages.insert(key, message);
        // Without a list of roles, dataChanged tells views that every role of the row may have
        // changed.
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
        return;
    }
    const int at = count();
    beginInsertRows(QModelIndex(), at, at);
    m_messages.insert(key, message);
    endInsertRows();
    emit countChanged();
}

void MessageListModel::putAll(const OrderedMap<QString, fire::Message>& messages) {
    // Held keys are updated at once and leave the row count alone; new ones wait here so that a
    // single insert notification covers them.
    QList<std::pair<QString, fire::Message>> added;
    for (const auto& [key, message] : messages) {
        // The keys of an OrderedMap are unique, so `added` holds each new key once.
        if (m_messages.contains(key))
            put(key, message);
        else
            added.append({key, message});
    }
    if (added.isEmpty())
        return;
    const int first = count();
    // The last row is inclusive: 5 held and 3 new messages give rows 5 to 7. The return above
    // keeps an empty range from being announced.
    beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
    for (const auto& [key, message] : std::as_const(added)) m_messages.insert(key, message);
    endInsertRows();
    emit countChanged();
}

bool MessageListModel::remove(const QString& key) {
    const qsizetype row = m_messages.indexOf(key);
    if (row < 0)
        return false;
    // Must come before the map changes, while views can still read the row that is about to go.
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_messages.remove(key);
    endRemoveRows();
    emit countChanged();
    return true;
}
