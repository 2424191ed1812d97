#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/OrderedMap.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/resources/ChatRepository.h"
#include "screens_desktop/visitor/online/SiteClock.h"
#include "screens_desktop/visitor/online/models/VisitorListModel.h"

class AppSession;
class ApiProvider;
class DbService;
class Feedback;
class TimeSource;
struct ChatUpdatedEvent;
struct VisitorCreatedEvent;
struct VisitorDeletedEvent;
struct VisitorUpdatedEvent;

// The visitors on the customers' sites that the operator may see: those of the chat widgets
// that are enabled, show their online visitors and are served by the operator. Filtered by one
// chat widget and by whether they have talked, counted, followed live, and invited to talk.
//
// While the section is hidden the controller keeps its visitors and counters current but leaves
// the rows alone; showing the section merges the rows once.
class PARLORA_APP_EXPORT DVisitorListController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DVisitorListController is created by the home shell")
    Q_PROPERTY(VisitorListModel* visitors READ visitorsModel CONSTANT)
    Q_PROPERTY(SiteClock* clock READ clock CONSTANT)
    Q_PROPERTY(QVariantList allowedWidgets READ allowedWidgetList CONSTANT)
    Q_PROPERTY(QVariant selectedWidgetId READ selectedWidgetIdValue NOTIFY filterChanged)
    Q_PROPERTY(QString showType READ showType NOTIFY filterChanged)
    Q_PROPERTY(int allCount READ allCount NOTIFY countsChanged)
    Q_PROPERTY(int chatSaidCount READ chatSaidCount NOTIFY countsChanged)
    Q_PROPERTY(int newCount READ newCount NOTIFY countsChanged)
    Q_PROPERTY(bool windowMinimised READ windowMinimised WRITE setWindowMinimised NOTIFY
                   windowMinimisedChanged)

public:
    // Shows the chat list with the chat `chatKey` open.
    using ChatOpener = std::function<void(const QString& chatKey)>;

    struct Dependencies {
        DbService* store = nullptr;
        AppSession* session = nullptr;
        TimeSource* time = nullptr;
        // The account's chat widgets, in the client set-up's order.
        QList<api::ChatWidget> clientWidgets;
        ChatOpener openChat;
        // Found in the registry when absent.
        Feedback* feedback = nullptr;
        ApiProvider* api = nullptr;
    };

    explicit DVisitorListController(Dependencies dependencies, QObject* parent = nullptr);
    ~DVisitorListController() override;

    // Works out the allowed chat widgets, takes their visitors and follows the events.
    void onInit() override { initData(); }
    void onClose() override;
    void initData();

    VisitorListModel* visitorsModel() const { return m_model.get(); }
    SiteClock* clock() const { return m_clock.get(); }
    const OrderedMap<qint64, api::ChatWidget>& allowedWidgets() const { return m_allowedWidgets; }
    // {"id", "label"} per allowed chat widget, for the widget chips.
    QVariantList allowedWidgetList() const;
    std::optional<qint64> selectedWidgetId() const { return m_selectedWidgetId; }
    QVariant selectedWidgetIdValue() const;
    QString showType() const { return m_showType; }
    int allCount() const { return m_allCount; }
    int chatSaidCount() const { return m_chatSaidCount; }
    int newCount() const { return m_allCount - m_chatSaidCount; }
    // The shown visitors' keys in display order, whether or not the rows are merged yet.
    QStringList visitorKeys() const { return m_visitors.keys(); }
    const OrderedMap<QString, fire::LastMessage>& visitorChatsLastMessages() const {
        return m_lastMessages;
    }
    bool sectionShown() const { return m_sectionShown; }

    // Rebuilds the shown visitors and the counters from every allowed visitor and the filters
    // (a filter changed). A visitor event changes only its own entry and row.
    void updateVisitors();
    // A chat widget id, or null for every allowed chat widget.
    Q_INVOKABLE void selectedWidgetUpdated(const QVariant& id);
    // "all", "created" or "no_created".
    Q_INVOKABLE void selectedShowTypeUpdated(const QString& type);
    // Invites the visitor to talk and opens the new chat in the chat list; not awaited.
    Q_INVOKABLE void createChat(double visitorId);
    QCoro::Task<> createChatTask(qint64 visitorId);
    // Opens the visitor's page when it is a web address; returns whether it was opened.
    Q_INVOKABLE bool openCurrentPage(const QString& address) const;

    // The home shell says whether this section is on screen; the page whether the window is
    // minimised.
    void setSectionShown(bool shown);
    void setWindowMinimised(bool minimised);
    bool windowMinimised() const { return m_windowMinimised; }

signals:
    void filterChanged();
    void countsChanged();
    void windowMinimisedChanged();

private:
    bool allowed(const fire::Visitor& visitor) const;
    void onVisitorStored(const fire::Visitor& visitor);
    void onVisitorDeleted(const VisitorDeletedEvent& event);
    void onChatUpdated(const ChatUpdatedEvent& event);
    // Counted: of the chosen widget. Shown: counted and of the chosen kind.
    bool counted(const fire::Visitor& visitor) const;
    bool shown(const fire::Visitor& visitor) const;
    std::optional<fire::LastMessage> storedLastMessage(const QString& chatKey) const;
    void setCounts(int all, int said);
    VisitorListModel::Row rowOf(const QString& key, const fire::Visitor& visitor) const;
    // One visitor came, changed or went (no `after`): the counters, the shown visitors and
    // that visitor's row follow, without a pass over the others.
    void applyVisitorChange(const QString& key, const std::optional<fire::Visitor>& before,
                            const std::optional<fire::Visitor>& after);
    void syncRows();
    Feedback* feedback() const;

    QPointer<DbService> m_store;
    AppSession& m_session;
    QList<api::ChatWidget> m_clientWidgets;
    ChatOpener m_openChat;
    QPointer<Feedback> m_feedback;
    ChatRepository m_repository;
    EventStorage m_events;
    std::unique_ptr<VisitorListModel> m_model;
    std::unique_ptr<SiteClock> m_clock;

    OrderedMap<qint64, api::ChatWidget> m_allowedWidgets;
    OrderedMap<QString, fire::Visitor> m_allVisitors;
    OrderedMap<QString, fire::Visitor> m_visitors;
    OrderedMap<QString, fire::LastMessage> m_lastMessages;
    std::optional<qint64> m_selectedWidgetId;
    QString m_showType = QStringLiteral("all");
    int m_allCount = 0;
    int m_chatSaidCount = 0;
    bool m_sectionShown = false;
    bool m_windowMinimised = false;
    bool m_closed = false;
};
