/*
 * Turns a source model of message keys into message rows sorted by time, ready for a chat view.
 * Source signals arrive as keys, the lookup turns each key into a message, and the row copy is
 * inserted, updated, moved or removed. Changes to rows end in refreshRuns, which recomputes the
 * title and info flags over whole days. Names, photos and the edit right are not stored but worked
 * out in data() from the store, the chat and the operator key, so the setters only tell views to
 * read again. Messages without a sent time are placed by the chat's creation time as known when
 * the row is built, so the chat should be set before the source.
 */
#include "screens_desktop/chat/show/models/ConversationMessagesModel.h"

#include <QDateTime>

#include <algorithm>

#include "core/config/ConfigPaths.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/util/records/EnumTraits.h"
#include "screens_desktop/chat/show/models/MessageTexts.h"
#include "screens_desktop/chat/show/models/SenderRuns.h"

namespace {

// The day is taken in the machine's local time zone, so messages at 23:59 and 00:01 local time get
// different keys.
QString dayKeyOf(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

ConversationMessagesModel::ConversationMessagesModel(QObject* parent)
    : QAbstractListModel(parent) {}

void ConversationMessagesModel::setSource(QAbstractItemModel* source, Lookup lookup) {
    // The old source's connections are dropped first, so that its later signals can't change rows
    // built from the new one.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_source = source;
    m_lookup = std::move(lookup);
    // The role is found by its name, so any source model exposing "key" fits; with -1 keyAt
    // returns empty keys.
    m_keyRole = source ? source->roleNames().key("key", -1) : -1;
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex&, int first, int last) {
                                     // A first batch of several rows is loaded with one reset and
                                     // one sort, instead of a search, an insert and a run refresh
                                     // per row. A single first row (first equals last) still goes
                                     // through insertKey.
                                     if (m_rows.empty() && last > first) {
                                         resetFromSource();
                                         return;
                                     }
                                     for (int r = first; r <= last; ++r) insertKey(keyAt(r));
                                 });
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& from, const QModelIndex& to) {
                                     for (int r = from.row(); r <= to.row(); ++r)
                                         updateKey(keyAt(r));
                                 });
        // The keys must be read before the removal, while the source still has the rows.
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex&, int first, int last) {
                                     for (int r = first; r <= last; ++r) removeKey(keyAt(r));
                                 });
        m_connections << connect(source, &QAbstractItemModel::modelReset, this,
                                 [this] { resetFromSource(); });
    }
    // Also runs for a null source, which leaves the model empty.
    resetFromSource();
}

void ConversationMessagesModel::setStore(DbService* db, const QString& operatorKey) {
    m_db = db;
    m_operatorKey = operatorKey;
    refreshNames();
}

void ConversationMessagesModel::setChat(const std::optional<fire::FireChat>& chat) {
    // Only the operators (edit right) and the widget (names, photos, positions) affect what rows
    // show, so other chat changes don't repaint the list. A missing chat on either side counts as
    // a change.
    const bool operatorsChanged = !m_chat || !chat || m_chat->operators() != chat->operators() ||
                                  m_chat->widgetId() != chat->widgetId();
    m_chat = chat;
    if (operatorsChanged && !m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void ConversationMessagesModel::setDayLabel(DayLabel label) {
    m_dayLabel = std::move(label);
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {DayLabelRole});
}

void ConversationMessagesModel::setEditable(bool editable) {
    m_editable = editable;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {CanEditRole});
}

void ConversationMessagesModel::refreshNames() {
    // These are the roles data() derives from the store or the operator key; a new role that reads
    // either must be added here, or views keep its old value.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                         {SenderNameRole, SenderPhotoRole, PositionRole, TargetNameRole,
                          OperatorSideRole, IsMineRole, ReadMarkRole, CanEditRole});
}

int ConversationMessagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ConversationMessagesModel::rowOf(const QString& key) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

QString ConversationMessagesModel::keyAt(int sourceRow) const {
    if (!m_source || m_keyRole < 0)
        return {};
    return m_source->data(m_source->index(sourceRow, 0), m_keyRole).toString();
}

qint64 ConversationMessagesModel::orderOf(const fire::Message& message) const {
    // An undated message sorts at the chat's creation time, or at 0 when that is unknown too.
    if (const auto sentAt = message.sentAt())
        return *sentAt;
    return m_chat && m_chat->createdAt() ? *m_chat->createdAt() : 0;
}

std::size_t ConversationMessagesModel::insertPosition(qint64 order, quint64 arrival) const {
    // Needs the rows sorted by (order, arrival). With rows (100,0), (200,1), (200,2), a new
    // (200,3) goes to position 3, after its equals, and (150,3) goes to position 1.
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), std::pair{order, arrival},
                                     [](const std::pair<qint64, quint64>& value, const Row& row) {
                                         return value < std::pair{row.order, row.arrival};
                                     });
    return std::size_t(it - m_rows.begin());
}

void ConversationMessagesModel::insertKey(const QString& key) {
    // A key that already has a row is updated rather than inserted twice; without a row or a
    // lookup updateKey does nothing.
    if (key.isEmpty() || rowOf(key) >= 0 || !m_lookup) {
        updateKey(key);
        return;
    }
    const auto message = m_lookup(key);
    if (!message)
        return;
    // The arrival number only grows, so of two messages with the same time the later inserted one
    // stands lower. Both flags start false and are set by refreshRuns.
    Row row{key, *message, orderOf(*message), m_nextArrival++, {}, false, false};
    row.dayKey = dayKeyOf(row.order);
    const int at = int(insertPosition(row.order, row.arrival));
    beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    endInsertRows();
    emit countChanged();
    // Comes after endInsertRows, because it may emit dataChanged for the new row, which views must
    // know by then.
    refreshRuns(at, at);
}

void ConversationMessagesModel::updateKey(const QString& key) {
    const int at = rowOf(key);
    if (at < 0 || !m_lookup)
        return;
    const auto message = m_lookup(key);
    // When the lookup no longer finds the message, the row keeps its last copy; only removeKey or
    // a reset takes it out.
    if (!message)
        return;
    Row& row = m_rows[std::size_t(at)];
    const qint64 order = orderOf(*message);
    // With the same time the row keeps its arrival number and so its place. The runs are still
    // recomputed, since the sender or type may differ.
    if (order == row.order) {
        row.message = *message;
        emit dataChanged(index(at), index(at));
        refreshRuns(at, at);
        return;
    }
    // A new time moves the row: out, then back in at its new place.
    removeKey(key);
    // Re-inserting gives a new arrival number, so the message lands after others with the same
    // time.
    insertKey(key);
}

void ConversationMessagesModel::removeKey(const QString& key) {
    const int at = rowOf(key);
    if (at < 0)
        return;
    beginRemoveRows({}, at, at);
    m_rows.erase(m_rows.begin() + at);
    endRemoveRows();
    emit countChanged();
    // The rows on both sides of the gap are refreshed, as their runs may now join or split.
    // Removing row 3 of 6 refreshes from rows 2 to 3; removing the last, row 5, refreshes from row
    // 4 alone.
    if (!m_rows.empty())
        refreshRuns(std::max(0, at - 1), std::min(at, int(m_rows.size()) - 1));
}

void ConversationMessagesModel::resetFromSource() {
    beginResetModel();
    m_rows.clear();
    if (m_source && m_lookup) {
        const int n = m_source->rowCount();
        m_rows.reserve(std::size_t(n));
        for (int r = 0; r < n; ++r) {
            const QString key = keyAt(r);
            const auto message = m_lookup(key);
            // Keys without a message are skipped, so row numbers here need not match the source's,
            // which is why the other methods work by key.
            if (!message)
                continue;
            Row row{key, *message, orderOf(*message), m_nextArrival++, {}, false, false};
            row.dayKey = dayKeyOf(row.order);
            m_rows.push_back(std::move(row));
        }
        // Arrival numbers were given in source order, so messages with equal times keep that
        // order.
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
            return std::pair{a.order, a.arrival} < std::pair{b.order, b.arrival};
        });
    }
    endResetModel();
    emit countChanged();
    if (!m_rows.empty())
        refreshRuns(0, int(m_rows.size()) - 1);
}

void ConversationMessagesModel::refreshRuns(int first, int last) {
    if (m_rows.empty())
        return;
    // Widen to whole days: a day's runs depend on all of its messages.
    int from = std::max(0, first);
    // With days A A B B B C and a call for rows 1 to 2, the range grows to rows 0 to 4, which the
    // loop below handles as blocks 0 to 1 and 2 to 4.
    int to = std::min(int(m_rows.size()) - 1, last);
    while (from > 0 && m_rows[std::size_t(from - 1)].dayKey == m_rows[std::size_t(from)].dayKey)
        --from;
    while (to + 1 < int(m_rows.size()) &&
           m_rows[std::size_t(to + 1)].dayKey == m_rows[std::size_t(to)].dayKey)
        ++to;
    for (int dayStart = from; dayStart <= to;) {
        int dayEnd = dayStart;
        while (dayEnd + 1 <= to &&
               m_rows[std::size_t(dayEnd + 1)].dayKey == m_rows[std::size_t(dayStart)].dayKey)
            ++dayEnd;
        QList<sender_runs::Input> day;
        for (int i = dayStart; i <= dayEnd; ++i) {
            const auto& m = m_rows[std::size_t(i)].message;
            day.append(
                {m.sender(), m.type() == MessageType::joined, m.type() == MessageType::left});
        }
        // The flags are counted from the start of the day, hence the i - dayStart below.
        const auto flags = sender_runs::compute(day);
        for (int i = dayStart; i <= dayEnd; ++i) {
            Row& row = m_rows[std::size_t(i)];
            const auto& f = flags[i - dayStart];
            // Only rows whose flags really changed are announced, so a long day isn't repainted
            // for each new message.
            if (row.showTitle != f.showTitle || row.showInfo != f.showInfo) {
                row.showTitle = f.showTitle;
                row.showInfo = f.showInfo;
                emit dataChanged(index(i), index(i), {ShowTitleRole, ShowInfoRole});
            }
        }
        dayStart = dayEnd + 1;
    }
}

bool ConversationMessagesModel::canEdit(const Row& row) const {
    const auto& m = row.message;
    // Only the operator's own text messages qualify, not automatic invitations. The empty-key test
    // keeps a message with an empty sender from counting as one's own when no operator is set.
    if (!m_editable || m.type() != MessageType::text || m.autoInvitation().value_or(false) ||
        m.sender() != m_operatorKey || m_operatorKey.isEmpty())
        return false;
    // The operator must also still be listed in the chat; without a chat or an operator list
    // nothing is editable.
    return m_chat && m_chat->operators() && m_chat->operators()->contains(m_operatorKey);
}

QVariant ConversationMessagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    const fire::Message& m = row.message;
    // Names and photos are asked for per widget; without a chat the store gets no widget, and the
    // position stays empty.
    const std::optional<qint64> widget =
        m_chat ? std::optional<qint64>(m_chat->widgetId()) : std::nullopt;
    const bool isMine = !m_operatorKey.isEmpty() && m.sender() == m_operatorKey;
    switch (role) {
        case KeyRole:
            return row.key;
        case TypeRole:
            return wireName(m.type());
        case SubTypeRole:
            return m.subType() ? wireName(*m.subType()) : QString();
        case SenderRole:
            return m.sender();
        case TextRole:
            return m.text().value_or(QString());
        case DayKeyRole:
            return row.dayKey;
        case DayLabelRole:
            return m_dayLabel ? m_dayLabel(row.dayKey) : row.dayKey;
        case ShowTitleRole:
            return row.showTitle;
        case ShowInfoRole:
            return row.showInfo;
        case IsMineRole:
            return isMine;
        case OperatorSideRole: {
            // One's own messages are on the operator side even without a store; any other sender
            // needs a known user with the operator role.
            if (isMine)
                return true;
            const auto user = m_db ? m_db->getUser(m.sender()) : std::nullopt;
            return user && user->role() == UserRole::operator_;
        }
        case SenderNameRole:
            return m_db ? m_db->getUserName(m.sender(), widget) : QString();
        case SenderPhotoRole:
            return m_db ? m_db->getUserPhoto(m.sender(), widget) : QString();
        case PositionRole:
            return m_db && widget ? m_db->getPositionName(m.sender(), *widget) : QString();
        case TimeTextRole:
            // Stays empty for an undated message, although its row still has a day key from the
            // fallback order.
            return m.sentAt() ? QDateTime::fromMSecsSinceEpoch(*m.sentAt()).toString(u"HH:mm")
                              : QString();
        case ReadMarkRole:
            if (!isMine)
                return QString();
            // Every status other than read shows as "sent"; messages of others carry no mark.
            return m.status() == MessageStatus::read ? QStringLiteral("read")
                                                     : QStringLiteral("sent");
        case CanEditRole:
            return canEdit(row);
        case AutoInvitationRole:
            return m.autoInvitation().value_or(false);
        // The service may give its files without a host: they are on the site.
        case PreviewRole:
            return m.preview() ? getDocumentIcoPathReanimate(*m.preview()) : QString();
        case UrlRole:
            return m.url() ? getDocumentIcoPathReanimate(*m.url()) : QString();
        case FilenameRole:
            return m.filename().value_or(QString());
        case IconUrlRole:
            // Audio gets a fixed icon, whatever icon the message itself carries.
            if (m.type() == MessageType::audio)
                return getDocumentIcoPathReanimate(
                    QStringLiteral("/img/chat/files/icon-file-mp-3@2x.png"));
            return m.icon() ? getDocumentIcoPathReanimate(*m.icon()) : QString();
        case FileSizeTextRole:
            return m.size() ? message_texts::fileSize(*m.size()) : QString();
        case TargetNameRole:
            return m_db && m.target() ? m_db->getUserName(*m.target(), widget) : QString();
        case AttributesRole: {
            // Copied into a QVariantMap, which QML can read by property name; without attributes
            // the map is empty, not invalid.
            QVariantMap map;
            if (m.attributes())
                for (const auto& [k, v] : *m.attributes()) map.insert(k, v);
            return map;
        }
    }
    return {};
}

QHash<int, QByteArray> ConversationMessagesModel::roleNames() const {
    // Delegates bind to these names, so renaming one breaks them without a compile error. A role
    // missing here can't be reached by name from QML.
    return {
        {KeyRole, "key"},
        {TypeRole, "type"},
        {SubTypeRole, "subType"},
        {SenderRole, "sender"},
        {TextRole, "text"},
        {DayKeyRole, "dayKey"},
        {DayLabelRole, "dayLabel"},
        {ShowTitleRole, "showTitle"},
        {ShowInfoRole, "showInfo"},
        {IsMineRole, "isMine"},
        {OperatorSideRole, "operatorSide"},
        {SenderNameRole, "senderName"},
        {SenderPhotoRole, "senderPhoto"},
        {PositionRole, "position"},
        {TimeTextRole, "timeText"},
        {ReadMarkRole, "readMark"},
        {CanEditRole, "canEdit"},
        {AutoInvitationRole, "autoInvitation"},
        {PreviewRole, "preview"},
        {UrlRole, "url"},
        {FilenameRole, "filename"},
        {IconUrlRole, "iconUrl"},
        {FileSizeTextRole, "fileSizeText"},
        {TargetNameRole, "targetName"},
        {AttributesRole, "attributes"},
    };
}
