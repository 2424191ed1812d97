#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/Counts.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/event_storage/EventStorage.h"
#include "screens_desktop/home/sidebar/OperatorListModel.h"

class AppSession;
class DbService;
class KeyValueStore;

// The sidebar of the home shell: open (wide, with texts) or closed (icons only), kept across
// starts under "sidebar_state"; the counters of the section menu; which sections the operator
// may see; the operators online and offline on the enabled widgets; and the signed-in
// operator's own realtime record with its status.
class PARLORA_APP_EXPORT SidebarController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SidebarController is created by the home shell")
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool showVisitorOnline READ showVisitorOnline CONSTANT)
    Q_PROPERTY(bool showLeads READ showLeads CONSTANT)
    Q_PROPERTY(bool showUsers READ showUsers NOTIFY showUsersChanged)
    Q_PROPERTY(int chatsCounter READ chatsCounter NOTIFY countsChanged)
    Q_PROPERTY(int visitorsCounter READ visitorsCounter NOTIFY countsChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(bool userOnline READ userOnline NOTIFY userChanged)
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(QString userEmail READ userEmail CONSTANT)
    Q_PROPERTY(QString userPhoto READ userPhoto CONSTANT)
    Q_PROPERTY(OperatorListModel* onlineOperators READ onlineOperators CONSTANT)
    Q_PROPERTY(OperatorListModel* offlineOperators READ offlineOperators CONSTANT)

public:
    static inline const QString kStateKey = QStringLiteral("sidebar_state");

    using WidgetCheck = std::function<bool(qint64 widgetId)>;

    // `widgetIsEnabled` says whether the account's client set-up has a widget enabled;
    // `leadsAllowed` whether the operator may open the leads.
    SidebarController(AppSession& session, DbService* store, KeyValueStore* keyValueStore,
                      WidgetCheck widgetIsEnabled, bool leadsAllowed,
                      OperatorListModel::LastActiveText lastActive, QObject* parent = nullptr);
    ~SidebarController() override;

    void onInit() override;
    void onClose() override;

    bool opened() const { return m_opened; }
    bool showVisitorOnline() const;
    bool showLeads() const { return m_leadsAllowed; }
    bool showUsers() const { return m_showUsers; }
    int chatsCounter() const { return static_cast<int>(m_counts.my()); }
    int visitorsCounter() const { return static_cast<int>(m_counts.visitors()); }
    bool hasUser() const { return m_user.has_value(); }
    bool userOnline() const { return m_user && m_user->online(); }
    const std::optional<fire::User>& user() const { return m_user; }
    QString userName() const;
    QString userEmail() const;
    QString userPhoto() const;
    OperatorListModel* onlineOperators() const { return m_online.get(); }
    OperatorListModel* offlineOperators() const { return m_offline.get(); }

    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void toggleUsers();
    // Sets the operator's own status through the store; the marks follow once the store
    // reports the changed record.
    Q_INVOKABLE void setOnline(bool online);
    Q_INVOKABLE void logout();

signals:
    void openedChanged();
    void showUsersChanged();
    void countsChanged();
    void userChanged();

private:
    QString ownKey() const;
    void checkUsersOnline();

    AppSession& m_session;
    QPointer<DbService> m_store;
    QPointer<KeyValueStore> m_keyValueStore;
    WidgetCheck m_widgetIsEnabled;
    bool m_leadsAllowed;
    EventStorage m_events;
    std::unique_ptr<OperatorListModel> m_online;
    std::unique_ptr<OperatorListModel> m_offline;

    bool m_opened = false;
    bool m_showUsers = false;
    fire::Counts m_counts;
    std::optional<fire::User> m_user;
};
