/*
 * Holds the visitor rows and gives a Qt view their display values, worked out from the held row
 * each time the view asks. A whole list arrives through sync, while setRow, removeKey and
 * setLastMessage change single rows found by a scan from the top. Rows enter and leave only
 * between Qt's begin and end calls, and a row changed in place is announced with dataChanged, so
 * an attached view keeps its delegates. The store is asked for one thing, the user behind a last
 * message.
 */
#include "screens_desktop/visitor/online/models/VisitorListModel.h"

#include <QSet>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <limits>

#include "core/config/ConfigPaths.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/util/helpers/PhoneHelpers.h"
#include "core/util/helpers/StringHelper.h"
#include "core/util/helpers/UrlLauncher.h"

namespace {

// Leaves the key out, because both callers compare only rows whose keys already match.
bool sameRow(const VisitorListModel::Row& a, const VisitorListModel::Row& b) {
    return a.visitor == b.visitor && a.lastMessage == b.lastMessage;
}

}  // namespace

VisitorListModel::VisitorListModel(DbService* store, QObject* parent)
    : QAbstractListModel(parent), m_store(store) {}

int VisitorListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// QML delegates reach a role by these names, so a new role needs an entry here as well as a case
// in data.
QHash<int, QByteArray> VisitorListModel::roleNames() const {
    return {
        {VisitorKeyRole, "visitorKey"},
        {ApiVisitorIdRole, "apiVisitorId"},
        {NameRole, "name"},
        {PhotoRole, "photo"},
        {EmailRole, "email"},
        {PhoneRole, "phone"},
        {LocationRole, "location"},
        {IpRole, "ip"},
        {ParamsRole, "params"},
        {CurrentUrlRole, "currentUrl"},
        {CurrentUrlOpenableRole, "currentUrlOpenable"},
        {CreatedAtRole, "createdAt"},
        {AutoInviteTextRole, "autoInviteText"},
        {HitsTextRole, "hitsText"},
        {SaidRole, "said"},
        {TalkTextRole, "talkText"},
        {HasLastMessageRole, "hasLastMessage"},
        {LastSenderRole, "lastSender"},
        {LastTextRole, "lastText"},
        {LastReadRole, "lastRead"},
    };
}

QVariant VisitorListModel::data(const QModelIndex& index, int role) const {
    // Also rejects a row beyond the end, which keeps the at() below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    const fire::Visitor& v = row.visitor;
    switch (role) {
        case VisitorKeyRole:
            return row.key;
        case ApiVisitorIdRole:
            // QML numbers are doubles, which hold whole numbers exactly up to 2^53.
            return double(v.apiVisitorId());
        case NameRole:
            return v.name();
        case PhotoRole:
            return v.getPhoto(getDefaultPhotoPath());
        case EmailRole:
            return v.email();
        case PhoneRole:
            return v.phone().isEmpty() ? QString() : maskPhone(v.phone());
        case LocationRole:
            return v.location();
        case IpRole:
            return v.ip();
        case ParamsRole: {
            QVariantList params;
            // A visitor without params yields an empty list, so QML can iterate the value in both
            // cases.
            for (const fire::VisitorParam& param : v.params().value_or(QList<fire::VisitorParam>{}))
                params << QVariantMap{{QStringLiteral("title"), param.title()},
                                      {QStringLiteral("value"), param.value()}};
            return params;
        }
        case CurrentUrlRole:
            return v.currentUrl();
        case CurrentUrlOpenableRole:
            return isOpenablePage(v.currentUrl());
        case CreatedAtRole:
            return double(v.createdAt().value_or(0));
        case AutoInviteTextRole:
            return LocaleKeys::autoinvitation() + QStringLiteral(": ") +
                   (v.autoInvite() ? LocaleKeys::yes() : LocaleKeys::no());
        case HitsTextRole: {
            // The plural helper gets an int, so the count is clamped for the word alone:
            // 3,000,000,000 hits are printed in full while the word is chosen for 2,147,483,647.
            const int hits = int(std::clamp<qint64>(v.hits(), 0, std::numeric_limits<int>::max()));
            return QString::number(v.hits()) + u' ' +
                   plural(hits, {LocaleKeys::visitCases0(), LocaleKeys::visitCases1(),
                                 LocaleKeys::visitCases2()}) +
                   u' ' + LocaleKeys::toSite();
        }
        case SaidRole:
            return v.said();
        case TalkTextRole:
            // Whether a chat exists matters only once the visitor has said something; before that
            // the text is the same either way.
            if (v.said())
                return v.chatCreated() ? LocaleKeys::talking() : LocaleKeys::talked();
            return LocaleKeys::notTalked();
        case HasLastMessageRole:
            return row.lastMessage.has_value();
        case LastSenderRole:
            return senderLine(row);
        case LastTextRole:
            return row.lastMessage ? messageLine(*row.lastMessage) : QString();
        case LastReadRole:
            return row.lastMessage && row.lastMessage->status() == MessageStatus::read;
        default:
            return {};
    }
}

QStringList VisitorListModel::keys() const {
    QStringList keys;
    keys.reserve(m_rows.size());
    for (const Row& row : m_rows) keys << row.key;
    return keys;
}

// Held A, B, C with wanted A, C, D: A stays, B is removed as unwanted, C then matches, and D is
// inserted at the end. Held A, C with wanted A, B, C: C is wanted and B is not held, so the
// removal loop stops at once and B goes in before C. An empty list removes all rows.
void VisitorListModel::sync(const QList<Row>& rows) {
    const int before = int(m_rows.size());
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const Row& row : rows) wanted.insert(row.key);
    // Tracks the keys still waiting at or below `i`; a key leaves it when its row is removed or
    // placed.
    QSet<QString> held;
    held.reserve(m_rows.size());
    for (const Row& row : m_rows) held.insert(row.key);

    // Both lists keep the store's order, so one pass suffices: a row that is no longer wanted,
    // or stands before a wanted row it should follow, goes; a wanted row missing here is
    // inserted. The rows above `i` are the targets already placed.
    int i = 0;
    for (const Row& target : rows) {
        // A row that changed places is removed and inserted anew. Held A, B with wanted B, A: A is
        // wanted, but B is held further down, so A goes, B matches, and A returns below it.
        while (i < m_rows.size() && m_rows.at(i).key != target.key &&
               (!wanted.contains(m_rows.at(i).key) || held.contains(target.key))) {
            // Without this, a wanted row removed here would still count as held, and its later
            // turn would delete good rows in search of it.
            held.remove(m_rows.at(i).key);
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
        if (i < m_rows.size() && m_rows.at(i).key == target.key) {
            if (!sameRow(m_rows.at(i), target)) {
                m_rows[i] = target;
                // No role list is given, which tells the view that any role of the row may have
                // changed.
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, target);
            endInsertRows();
        }
        held.remove(target.key);
        ++i;
    }
    // Rows still below the last target go in one removal, so the view gets a single notice for
    // them.
    if (i < m_rows.size()) {
        beginRemoveRows({}, i, int(m_rows.size()) - 1);
        m_rows.erase(m_rows.begin() + i, m_rows.end());
        endRemoveRows();
    }
    // Compares sizes rather than noting each step, so a merge that removes one row and inserts
    // another leaves the count signal silent.
    if (before != m_rows.size())
        emit countChanged();
}

void VisitorListModel::setRow(const Row& row) {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key != row.key)
            continue;
        // An equal row returns without a signal, so repeated store updates cost the view nothing.
        if (!sameRow(m_rows.at(i), row)) {
            m_rows[i] = row;
            emit dataChanged(index(i), index(i));
        }
        return;
    }
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(row);
    endInsertRows();
    emit countChanged();
}

void VisitorListModel::removeKey(const QString& key) {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key != key)
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
        emit countChanged();
        // Stops at the first match, since the removal has shifted the indexes below it.
        return;
    }
}

void VisitorListModel::setLastMessage(const QString& chatKey, const fire::LastMessage& message) {
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        // The scan runs on after a match, because several visitor rows may share one chat. A row
        // without a last message stays without one here, and an equal message emits nothing.
        if (!row.lastMessage || row.visitor.chatKey() != chatKey || *row.lastMessage == message)
            continue;
        row.lastMessage = message;
        // These four roles are the ones data derives from the last message, so the other bindings
        // of the row are left alone.
        emit dataChanged(index(i), index(i),
                         {HasLastMessageRole, LastSenderRole, LastTextRole, LastReadRole});
    }
}

bool VisitorListModel::isOpenablePage(const QString& address) {
    const QUrl url = UrlLauncher::urlFromText(address);
    const QString scheme = url.scheme().toLower();
    // The scheme is tested first, so a mailto or file address is refused without asking the
    // launcher.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           UrlLauncher::canOpenUrl(url);
}

QString VisitorListModel::senderLine(const Row& row) const {
    // The store is held by a QPointer, which turns null when the service is destroyed; the line is
    // then empty.
    if (!row.lastMessage || !m_store)
        return {};
    const std::optional<fire::User> user = m_store->getUser(row.lastMessage->sender());
    if (!user)
        return {};
    // The name is looked up for the visitor's chat widget, so one user may appear under different
    // names in different rows.
    const QString name = user->getUserName(row.visitor.chatWidgetId());
    switch (user->role()) {
        case UserRole::robot:
            return LocaleKeys::robot() + u' ' + name;
        case UserRole::operator_:
            return LocaleKeys::operator_() + u' ' + name;
        default:
            return name;
    }
}

QString VisitorListModel::messageLine(const fire::LastMessage& message) {
    // Text wins over the type: a joined or left message that carries text shows that text, and the
    // fixed phrases serve only when it is absent or empty.
    if (message.text() && !message.text()->isEmpty())
        return *message.text();
    switch (message.type()) {
        case MessageType::joined:
            return LocaleKeys::joinedToChat();
        case MessageType::left:
            return LocaleKeys::disconnectedFromChat();
        default:
            return {};
    }
}
