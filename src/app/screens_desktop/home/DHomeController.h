#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/event_storage/EventStorage.h"
#include "screens_desktop/home/sidebar/SidebarController.h"

class AppSession;
class DbService;
class DChatListController;
class DVisitorListController;
class DHistoryListController;
class DHistoryShowController;
class DLeadListController;
class TimeSource;
struct ShowChatEvent;

// The home shell after sign-in: which section the section navigator shows (0 chat list,
// 1 visitors, 2 history, 3 leads), the routes of that navigator, the section controllers
// (each made on the section's first visit and kept, so a section shows the state it was left
// in) and requests from elsewhere to show a chat.
//
// Every home page that shows it holds a lease on it (acquire/release): when the root
// navigator replaces one home page by another, the controller and its sections stay; the last
// page to go removes it, which removes the section controllers in a fixed order.
class PARLORA_APP_EXPORT DHomeController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DHomeController is created with the home page")
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(SidebarController* sidebar READ sidebar CONSTANT)

public:
    using SidebarFactory = std::function<std::unique_ptr<SidebarController>()>;

    // `makeSidebar` makes the sidebar's controller, registered with the shell and removed
    // after its sections.
    DHomeController(AppSession& session, DbService* store, TimeSource& time,
                    SidebarFactory makeSidebar, QObject* parent = nullptr);
    ~DHomeController() override;

    // The registered controller, or nullptr.
    static DHomeController* to();

    void onInit() override;
    // Cancels the subscriptions, then removes the chat list, leads, history and visitors
    // controllers, in that order, and the sidebar's.
    void onClose() override;

    int pageIndex() const { return m_pageIndex; }
    SidebarController* sidebar() const { return m_sidebar; }

    // Shows section `index` (0 to 3), handing `arguments` (a map) to the chat list only.
    Q_INVOKABLE void changePage(int index, const QVariant& arguments = {});

    // The page of a section route: {"page": URL, "properties": map, "fadeIn": bool}. Makes the
    // section's controller on its first visit.
    Q_INVOKABLE QVariantMap onGenerateRoute(const QString& routeName,
                                            const QVariant& arguments = {});

    // Generates the route and hands its page to the section navigator (sectionPageReady).
    Q_INVOKABLE void showRoute(const QString& routeName, const QVariant& arguments = {});

    // Puts the route's page over the section shown (the archived chat over the history):
    // sectionPagePushed. While one is pushed another push does nothing, so a double click
    // opens one page.
    Q_INVOKABLE void pushRoute(const QString& routeName, const QVariant& arguments = {});
    // Takes the pushed page away again (sectionPagePopped), and the archived chat's controller
    // with it.
    Q_INVOKABLE void popRoute();
    bool routePushed() const { return m_routePushed; }

    // A home page shows this controller from now on / no longer.
    Q_INVOKABLE void acquire();
    Q_INVOKABLE void release();
    int leases() const { return m_leases; }

    // The section's controller, once its section has been shown.
    DChatListController* chatListController() const;
    DVisitorListController* visitorListController() const;
    DLeadListController* leadListController() const;
    DHistoryListController* historyListController() const;
    // The archived chat's, while its page is over the history.
    DHistoryShowController* archivedChatController() const;

signals:
    void pageIndexChanged();
    // The section navigator replaces whatever it shows by this route.
    void sectionRouteRequested(const QString& routeName, const QVariant& arguments);
    // The section navigator replaces whatever it shows by this page.
    void sectionPageReady(const QUrl& page, const QVariantMap& properties, bool fadeIn);
    void sectionPagePushed(const QUrl& page, const QVariantMap& properties);
    void sectionPagePopped();

private:
    void onShowChat(const ShowChatEvent& event);
    DChatListController* ensureChatListController();
    DVisitorListController* ensureVisitorListController();
    DLeadListController* ensureLeadListController();
    DHistoryListController* ensureHistoryListController();
    DHistoryShowController* openArchivedChat(qint64 chatId);
    void closeArchivedChat();

    AppSession& m_session;
    QPointer<DbService> m_store;
    TimeSource& m_time;
    SidebarFactory m_makeSidebar;
    QPointer<SidebarController> m_sidebar;
    EventStorage m_events;
    int m_pageIndex = 0;
    int m_leases = 0;
    bool m_routePushed = false;
};
