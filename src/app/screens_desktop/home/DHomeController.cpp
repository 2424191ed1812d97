/*
 * Turns section indexes and route names into QML pages with their controllers, and signals which
 * page the section navigator should show, push or pop. Both ways of opening a page go through
 * onGenerateRoute(), which finds or creates the controller in the Registry and returns the page,
 * its properties and the fade flag. Section controllers are created when first shown and stay
 * registered until onClose(), so a section keeps its state across switches. The archived chat's
 * controller is made anew for each opening and removed on leaving. m_routePushed allows one pushed
 * page above a section.
 */
#include "screens_desktop/home/DHomeController.h"

#include <QDebug>
#include <QQmlEngine>
#include <QUrl>

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/chat/events/ShowChatEvent.h"
#include "screens_desktop/chat/list/DChatListController.h"
#include "screens_desktop/history/list/DHistoryListController.h"
#include "screens_desktop/history/show/DHistoryShowController.h"
#include "screens_desktop/home/SectionRoutes.h"
#include "screens_desktop/home/sidebar/SidebarController.h"
#include "screens_desktop/lead/list/DLeadListController.h"
#include "screens_desktop/visitor/online/DVisitorListController.h"

DHomeController::DHomeController(AppSession& session, DbService* store, TimeSource& time,
                                 SidebarFactory makeSidebar, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_store(store)
    , m_time(time)
    , m_makeSidebar(std::move(makeSidebar))
    , m_events(session.eventBus()) {}

DHomeController::~DHomeController() = default;

// Null when no home is registered, which callbacks that outlive it have to expect.
DHomeController* DHomeController::to() {
    return Registry::instance().find<DHomeController>();
}

void DHomeController::onInit() {
    m_events.on<ShowChatEvent>([this](const ShowChatEvent& e) { onShowChat(e); });
    // An empty factory leaves the home without a sidebar controller, and onClose() then has none
    // to remove.
    if (m_makeSidebar)
        m_sidebar = Registry::instance().put(m_makeSidebar());
    qInfo() << "d_home_controller_init";
}

void DHomeController::onClose() {
    // Comes first, because a ShowChatEvent arriving during the removals below would go through
    // changePage() and create a section controller again.
    m_events.offAll();
    closeArchivedChat();
    // A section never shown has nothing registered.
    Registry::instance().remove<DChatListController>({}, /*force=*/true);
    // The section controllers are registered as permanent, hence the forced removal.
    Registry::instance().remove<DLeadListController>({}, /*force=*/true);
    Registry::instance().remove<DHistoryListController>({}, /*force=*/true);
    Registry::instance().remove<DVisitorListController>({}, /*force=*/true);
    if (m_sidebar)
        Registry::instance().remove<SidebarController>({}, /*force=*/true);
}

void DHomeController::changePage(int index, const QVariant& arguments) {
    const QString route = SectionRoutes::routeOfIndex(index);
    if (route.isEmpty())
        return;
    // Only the index and its signal depend on a change. Choosing the current section again still
    // runs the rest, which drops a pushed page and shows the section afresh.
    if (m_pageIndex != index) {
        m_pageIndex = index;
        emit pageIndexChanged();
    }
    // Looked up rather than created, so that opening another section does not bring the chat list
    // into being.
    if (auto* chatList = chatListController())
        chatList->setSectionShown(index == 0);
    // The new section replaces the whole page, so the pushed state is cleared without a pop
    // signal; otherwise pushRoute() would refuse every later page.
    m_routePushed = false;
    closeArchivedChat();
    // Arguments count for the chat section alone; the other sections receive an invalid QVariant
    // even if the caller passed something.
    emit sectionRouteRequested(route, index == 0 ? arguments : QVariant());
    showRoute(route, index == 0 ? arguments : QVariant());
}

void DHomeController::showRoute(const QString& routeName, const QVariant& arguments) {
    const QVariantMap route = onGenerateRoute(routeName, arguments);
    emit sectionPageReady(route.value(QStringLiteral("page")).toUrl(),
                          route.value(QStringLiteral("properties")).toMap(),
                          route.value(QStringLiteral("fadeIn")).toBool());
}

// More than a lookup: it can create a section controller, close the opened chat or replace the
// archived one, so call it only when the page is really about to be shown.
QVariantMap DHomeController::onGenerateRoute(const QString& routeName, const QVariant& arguments) {
    const SectionRoutes::Route route = SectionRoutes::match(routeName, arguments);
    QVariantMap properties;
    // Only the section on screen ticks its clock and keeps its rows current.
    if (auto* visitors = visitorListController())
        visitors->setSectionShown(route.section == SectionRoutes::Section::Visitors);
    switch (route.section) {
        case SectionRoutes::Section::Chats: {
            DChatListController* chatList = ensureChatListController();
            // A route without a chat key asks for the plain list, so a chat left open from an
            // earlier visit is closed. With a key the open chat is left alone here and the page
            // receives the key.
            if (route.chatKey.isEmpty() && !chatList->openedChatKey().isEmpty())
                chatList->closeChat();
            properties.insert(QStringLiteral("controller"), QVariant::fromValue(chatList));
            properties.insert(QStringLiteral("chatKey"), route.chatKey);
            properties.insert(QStringLiteral("connectOperator"), route.connectOperator);
            break;
        }
        case SectionRoutes::Section::Visitors:
            properties.insert(QStringLiteral("controller"),
                              QVariant::fromValue(ensureVisitorListController()));
            break;
        case SectionRoutes::Section::Leads:
            properties.insert(QStringLiteral("controller"),
                              QVariant::fromValue(ensureLeadListController()));
            break;
        case SectionRoutes::Section::History:
            properties.insert(QStringLiteral("controller"),
                              QVariant::fromValue(ensureHistoryListController()));
            break;
        case SectionRoutes::Section::ArchivedChat:
            properties.insert(QStringLiteral("chatId"), route.chatId);
            properties.insert(QStringLiteral("homeController"), QVariant::fromValue(this));
            properties.insert(QStringLiteral("controller"),
                              QVariant::fromValue(openArchivedChat(route.chatId)));
            break;
        // Other sections still get their page, but with no controller among the properties.
        default:
            break;
    }
    return {
        {QStringLiteral("page"), QUrl(QStringLiteral("qrc:/Parlora/%1.qml").arg(route.page))},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("fadeIn"), route.fadeIn},
    };
}

void DHomeController::pushRoute(const QString& routeName, const QVariant& arguments) {
    // A second push, such as from a double click on a history row, is ignored until popRoute() or
    // changePage() clears the flag.
    if (m_routePushed)
        return;
    m_routePushed = true;
    const QVariantMap route = onGenerateRoute(routeName, arguments);
    emit sectionPagePushed(route.value(QStringLiteral("page")).toUrl(),
                           route.value(QStringLiteral("properties")).toMap());
}

void DHomeController::popRoute() {
    if (!m_routePushed)
        return;
    m_routePushed = false;
    // The page is told to leave while its controller is still registered, and only then is the
    // controller removed, so the page does not lose it while still on the navigator.
    emit sectionPagePopped();
    closeArchivedChat();
}

DHistoryShowController* DHomeController::archivedChatController() const {
    return Registry::instance().find<DHistoryShowController>();
}

DHistoryShowController* DHomeController::openArchivedChat(qint64 chatId) {
    // Every opening loads the chat anew into a store of its own.
    closeArchivedChat();
    // The Registry takes ownership, so the QML engine is kept from collecting the object. API and
    // feedback are left at null, which makes the controller use the registered ones.
    auto* controller = Registry::instance().put(
        std::make_unique<DHistoryShowController>(chatId, m_session, m_time));
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

// Also runs when no archived chat is open, as on a plain switch between sections.
void DHomeController::closeArchivedChat() {
    Registry::instance().remove<DHistoryShowController>({}, /*force=*/true);
}

void DHomeController::acquire() {
    ++m_leases;
}

void DHomeController::release() {
    // After two acquire() calls the first release() goes from 2 to 1 and stops, and the second
    // reaches 0 and goes on. A release without a lease stops at the first test, so the count
    // cannot drop below zero.
    if (m_leases == 0 || --m_leases > 0)
        return;
    // Another home may have been registered since, and it must not be removed in place of this
    // one. The removal can delete this object, so nothing may follow it.
    if (to() == this)
        Registry::instance().remove<DHomeController>({}, /*force=*/true);
}

DChatListController* DHomeController::chatListController() const {
    return Registry::instance().find<DChatListController>();
}

DChatListController* DHomeController::ensureChatListController() {
    // The factory runs only if no chat list is registered yet; later calls return the same
    // controller with its state.
    return Registry::instance().findOrCreate<DChatListController>(
        [this] {
            return new DChatListController(
                m_store.data(), m_session, m_time, [](const QString& chatKey) {
                    // Every controller of a chat is registered under the chat's key.
                    Registry::instance().removeTagged(chatKey, /*force=*/true);
                });
        },
        {}, /*permanent=*/true);
}

// Null until the visitor section has first been shown; onGenerateRoute() relies on this to switch
// the list off without creating it.
DVisitorListController* DHomeController::visitorListController() const {
    return Registry::instance().find<DVisitorListController>();
}

DVisitorListController* DHomeController::ensureVisitorListController() {
    auto* visitors = Registry::instance().findOrCreate<DVisitorListController>(
        [this] {
            DVisitorListController::Dependencies dependencies;
            dependencies.store = m_store.data();
            dependencies.session = &m_session;
            dependencies.time = &m_time;
            // The client set-up read at sign-in; without it no chat widget is allowed.
            const AppController* app = AppController::to();
            if (app && app->client())
                dependencies.clientWidgets = app->client()->chatWidgets().values();
            // The home is looked up when a chat is opened, not captured, so a call after the home
            // has gone does nothing.
            dependencies.openChat = [](const QString& chatKey) {
                if (DHomeController* home = DHomeController::to())
                    home->changePage(0, QVariantMap{{QStringLiteral("chat_key"), chatKey}});
            };
            return new DVisitorListController(std::move(dependencies));
        },
        {}, /*permanent=*/true);
    // Needed for the first showing: onGenerateRoute() sets the flag before this controller exists,
    // so its call finds nothing to switch on.
    visitors->setSectionShown(true);
    return visitors;
}

DLeadListController* DHomeController::leadListController() const {
    return Registry::instance().find<DLeadListController>();
}

DHistoryListController* DHomeController::historyListController() const {
    return Registry::instance().find<DHistoryListController>();
}

DLeadListController* DHomeController::ensureLeadListController() {
    return Registry::instance().findOrCreate<DLeadListController>(
        [this] { return new DLeadListController(m_time); }, {}, /*permanent=*/true);
}

DHistoryListController* DHomeController::ensureHistoryListController() {
    return Registry::instance().findOrCreate<DHistoryListController>(
        [this] {
            // The history list keeps this callback, so it holds a guarded pointer and a row click
            // after the home has gone pushes nothing.
            QPointer<DHomeController> self(this);
            return new DHistoryListController(
                m_session, m_time, [self](const QString& route, const QVariantMap& arguments) {
                    if (self)
                        self->pushRoute(route, arguments);
                });
        },
        {}, /*permanent=*/true);
}

void DHomeController::onShowChat(const ShowChatEvent& event) {
    DChatListController* chatList = chatListController();
    // With the chat section on screen the chat opens in place and the page is not rebuilt. From
    // another section, or before the chat list exists, changePage() switches to index 0 and
    // carries the key and the connect flag as route arguments.
    if (m_pageIndex == 0 && chatList) {
        chatList->openChat(event.chatKey, event.connectOperator);
        return;
    }
    changePage(0, QVariantMap{{QStringLiteral("chat_key"), event.chatKey},
                              {QStringLiteral("connectOperator"), event.connectOperator}});
}
