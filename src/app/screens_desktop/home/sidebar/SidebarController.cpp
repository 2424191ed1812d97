/*
 * Feeds the sidebar with counters, the operator's own record and two operator lists. Starting up
 * takes a first snapshot from the store and the saved state, then subscribes to the session's
 * event bus, whose events keep the data current until onClose. Both lists are rebuilt together
 * from the store's widget assignments, so an operator moves from one to the other when the status
 * changes. Name, e-mail, photo and own key are read from the session's app data on each call.
 */
#include "screens_desktop/home/sidebar/SidebarController.h"

#include "core/async/Detach.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/storage/KeyValueStore.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatUserDeletedEvent.h"
#include "domains/chat/events/ChatUserUpdatedEvent.h"

SidebarController::SidebarController(AppSession& session, DbService* store,
                                     KeyValueStore* keyValueStore, WidgetCheck widgetIsEnabled,
                                     bool leadsAllowed,
                                     OperatorListModel::LastActiveText lastActive, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_store(store)
    , m_keyValueStore(keyValueStore)
    , m_widgetIsEnabled(std::move(widgetIsEnabled))
    , m_leadsAllowed(leadsAllowed)
    , m_events(session.eventBus())
    , m_online(std::make_unique<OperatorListModel>(lastActive))
    , m_offline(std::make_unique<OperatorListModel>(lastActive)) {
    m_online->setStore(store);
    m_offline->setStore(store);
}

SidebarController::~SidebarController() = default;

void SidebarController::onInit() {
    if (m_store) {
        m_user = m_store->getUser(ownKey());
        m_counts = m_store->counts();
    }
    // Without a saved state the sidebar stays closed, the default of m_opened.
    if (m_keyValueStore && m_keyValueStore->contains(kStateKey))
        m_opened = m_keyValueStore->value(kStateKey).toBool();
    m_events.on<ChatCountsUpdatedEvent>([this](const ChatCountsUpdatedEvent& e) {
        // Equal counts raise no signal, so bindings aren't evaluated again for nothing.
        if (m_counts == e.counts)
            return;
        m_counts = e.counts;
        emit countsChanged();
    });
    m_events.on<ChatUserUpdatedEvent>([this](const ChatUserUpdatedEvent& e) {
        // The lists are rebuilt first, so a user who just came online already has a row when the
        // refresh follows. The list without that key ignores the refresh.
        checkUsersOnline();
        const QString key = e.user.key().value_or(QString());
        m_online->userChanged(key);
        m_offline->userChanged(key);
        // Compared with the signed-in operator's key, so the own record is taken also when it
        // arrives after the sidebar started.
        if (!key.isEmpty() && key == ownKey() && m_user != e.user) {
            m_user = e.user;
            emit userChanged();
        }
    });
    m_events.on<ChatUserDeletedEvent>([this](const ChatUserDeletedEvent&) { checkUsersOnline(); });
    checkUsersOnline();
}

void SidebarController::onClose() {
    // The handlers capture this, so they must be off before the controller goes away.
    m_events.offAll();
}

bool SidebarController::showVisitorOnline() const {
    const AppData* data = m_session.appData();
    // The section shows just for the value 1; without app data it is hidden.
    return data && data->user().onlineVisitorEnabled() == 1;
}

QString SidebarController::userName() const {
    const AppData* data = m_session.appData();
    return data ? data->user().nameFull() : QString();
}

QString SidebarController::userEmail() const {
    const AppData* data = m_session.appData();
    return data ? data->user().email() : QString();
}

QString SidebarController::userPhoto() const {
    const AppData* data = m_session.appData();
    return data ? data->user().logoPath() : QString();
}

void SidebarController::toggleSidebar() {
    m_opened = !m_opened;
    // Each toggle is written at once; without a key-value store it lasts no longer than this
    // object.
    if (m_keyValueStore)
        m_keyValueStore->setValue(kStateKey, m_opened);
    emit openedChanged();
}

void SidebarController::toggleUsers() {
    m_showUsers = !m_showUsers;
    emit showUsersChanged();
}

void SidebarController::setOnline(bool online) {
    const QString key = ownKey();
    // An empty key means there is no app data or its user has no key, so there is no record to
    // update.
    if (!m_store || key.isEmpty())
        return;
    detach(m_store->updateUserStatus(key, online), "SidebarController.setOnline");
}

void SidebarController::logout() {
    m_session.logout();
}

QString SidebarController::ownKey() const {
    const AppData* data = m_session.appData();
    return data ? data->user().key().value_or(QString()) : QString();
}

// With widget 1 listing A and B, widget 2 listing B and C, and B alone offline, the online list
// becomes A, C and the offline list B, if both widgets are enabled and all three are operators.
void SidebarController::checkUsersOnline() {
    if (!m_store)
        return;
    QStringList online;
    QStringList offline;
    QSet<QString> seen;
    for (const auto& [widgetId, userKeys] : m_store->userKeys()) {
        // Operators listed under disabled widgets alone appear in neither list; without a check,
        // each widget counts as enabled.
        if (m_widgetIsEnabled && !m_widgetIsEnabled(widgetId))
            continue;
        for (const auto& [userKey, serving] : userKeys) {
            // An operator can be listed under several widgets but gets one row, which also gives
            // setKeys the distinct keys it expects.
            if (seen.contains(userKey))
                continue;
            // A key without a loaded record is passed over; a later user update runs this again
            // and can pick it up.
            const fire::User* user = m_store->users().find(userKey);
            if (!user || user->role() != UserRole::operator_)
                continue;
            seen.insert(userKey);
            (user->online() ? online : offline).append(userKey);
        }
    }
    m_online->setKeys(online);
    m_offline->setKeys(offline);
}
