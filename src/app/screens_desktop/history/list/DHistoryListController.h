#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/date/DateSelection.h"
#include "core/util/date/DatedPageFilter.h"
#include "core/util/libs/saver/DSaver.h"
#include "core/util/records/Json.h"
#include "domains/auth/models/User.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/models/requests/HistoryListRequest.h"
#include "screens_desktop/chat/list/models/ChatListModel.h"

class ApiProvider;
class AppSession;
class LocalDbService;
class TimeSource;

// The history section: the account's finished chats twenty at a time, filtered by chat
// widget, date range, operators and rating, with the totals of the filter, paging, the
// export, and a row click that opens the archived chat on the section navigator.
//
// The rows are read from a store of the section's own, filled from each answer. A load
// carries the page and filters it asks for; they become the list's own only when its answer
// arrives, so rows, totals and paginator always agree. The filter controls show the newest
// choice (`wanted...`) and go back to the list's own when that load fails. A newer load wins:
// an older answer arriving later is dropped, and only the newest load ends `loading`.
class PARLORA_APP_EXPORT DHistoryListController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DHistoryListController is created by the home shell")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool firstLoad READ firstLoad NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(int page READ page NOTIFY listChanged)
    Q_PROPERTY(QVariantMap stats READ stats NOTIFY listChanged)
    Q_PROPERTY(double statAll READ statAllValue NOTIFY listChanged)
    Q_PROPERTY(double statCompleted READ statCompletedValue NOTIFY listChanged)
    Q_PROPERTY(double statLost READ statLostValue NOTIFY listChanged)
    Q_PROPERTY(ChatListModel* chats READ chats CONSTANT)
    // {"id", "label"} per chat widget of the last answer.
    Q_PROPERTY(QVariantList widgetItems READ widgetItems NOTIFY listChanged)
    Q_PROPERTY(int dateType READ dateType NOTIFY listChanged)
    Q_PROPERTY(QDateTime dateStart READ dateStart NOTIFY listChanged)
    Q_PROPERTY(QDateTime dateEnd READ dateEnd NOTIFY listChanged)
    // The newest choices of the filter controls: the widget id or null, the operator ids and
    // ratings, and the filter sentence's two link texts.
    Q_PROPERTY(QVariant wantedWidgetId READ wantedWidgetId NOTIFY wantedChanged)
    Q_PROPERTY(QVariantList wantedUsers READ wantedUsers NOTIFY wantedChanged)
    Q_PROPERTY(QVariantList wantedRates READ wantedRates NOTIFY wantedChanged)
    Q_PROPERTY(QString operatorLinkText READ operatorLinkText NOTIFY wantedChanged)
    Q_PROPERTY(QString rateLinkText READ rateLinkText NOTIFY wantedChanged)
    // Changes with every change of the newest choices, so ticks bound to userWanted() and
    // rateWanted() redraw.
    Q_PROPERTY(int wantedRevision READ wantedRevision NOTIFY wantedChanged)
    // The operators offered by the filter: {"id", "name"}.
    Q_PROPERTY(QVariantList operators READ operators CONSTANT)

public:
    static constexpr int pageSize = 20;
    // Pushes a route with its arguments on the section navigator.
    using RoutePusher = std::function<void(const QString& route, const QVariantMap& arguments)>;

    // `api` null: the registered ApiProvider.
    DHistoryListController(AppSession& session, TimeSource& time, RoutePusher pushRoute,
                           ApiProvider* api = nullptr, QObject* parent = nullptr);
    ~DHistoryListController() override;

    // Loads page 1 of the week before now.
    void onInit() override;

    bool loading() const { return m_loading; }
    bool firstLoad() const { return m_firstLoad; }
    int count() const { return m_count; }
    int page() const { return m_filter.page; }
    QVariantMap stats() const;
    qint64 stat(const char* name) const;
    // For QML, whose integers are 32 bits.
    double statAllValue() const { return double(m_all); }
    double statCompletedValue() const { return double(m_completed); }
    double statLostValue() const { return double(m_lost); }
    int wantedRevision() const { return m_wantedRevision; }
    ChatListModel* chats() const { return m_rows.get(); }
    LocalDbService* store() const { return m_store.get(); }
    QVariantList widgetItems() const;
    const QList<api::ChatWidget>& chatWidgets() const { return m_chatWidgets; }
    int dateType() const { return int(m_filter.dateType); }
    QDateTime dateStart() const { return m_filter.dateStart; }
    QDateTime dateEnd() const { return m_filter.dateEnd; }
    QVariant wantedWidgetId() const;
    QVariantList wantedUsers() const;
    QVariantList wantedRates() const;
    QString operatorLinkText() const;
    QString rateLinkText() const;
    QVariantList operators() const;

    // The operators the filter offers: the signed-in operator's colleagues that have a key.
    QList<api::User> getUsers() const;
    // The chats of the page, in the order of the answer.
    QList<fire::FireChat> getChats() const { return m_rows->chats(); }

    Q_INVOKABLE void loadData();
    // A chat widget id, or null for all.
    Q_INVOKABLE void selectedWidgetUpdated(const QVariant& id);
    void operatorsOnUpdated(const QList<qint64>& users, const QList<qint64>& rates);
    // The filter sentence's lists: one tick toggles one operator or rating, "all" clears.
    Q_INVOKABLE void toggleUser(qint64 id);
    Q_INVOKABLE void clearUsers();
    Q_INVOKABLE void toggleRate(int rate);
    Q_INVOKABLE void clearRates();
    Q_INVOKABLE bool userWanted(qint64 id) const { return m_wanted.users.contains(id); }
    Q_INVOKABLE bool rateWanted(int rate) const { return m_wanted.rates.contains(rate); }
    Q_INVOKABLE void dateUpdated(int type, const QDateTime& start, const QDateTime& end);
    Q_INVOKABLE void pageChosen(int page);
    // Saves the filtered history as "chats.xlsx" where the operator chooses.
    Q_INVOKABLE void download();
    // Opens the archived chat of a row (its key is the chat's REST id).
    Q_INVOKABLE void openChat(const QString& chatKey);

    // A total of "chat_stat": a number, or a text of decimal digits; anything else is 0.
    static qint64 statValue(const Json& chatStat, const char* name);

    api::HistoryListRequest request() const;
    // The export's address and its bearer header (read now).
    DownloadLink exportLink() const;

signals:
    void loadingChanged();
    void listChanged();
    void wantedChanged();
    // A load failed; the list keeps its page and filters, which the controls show again.
    void loadFailed();

private:
    struct Filter : DatedPageFilter {
        std::optional<qint64> widgetId;
        QList<qint64> users;
        QList<qint64> rates;
    };

    static api::HistoryListRequest requestFor(const Filter& filter);
    void load(Filter filter);
    QCoro::Task<> loadTask(Filter filter, quint64 generation);

    AppSession& m_session;
    RoutePusher m_pushRoute;
    ApiProvider* m_api;
    std::unique_ptr<LocalDbService> m_store;
    std::unique_ptr<ChatListModel> m_rows;
    Filter m_filter;
    Filter m_wanted;
    QList<api::ChatWidget> m_chatWidgets;
    qint64 m_all = 0;
    qint64 m_completed = 0;
    qint64 m_lost = 0;
    int m_count = 0;
    bool m_loading = true;
    bool m_firstLoad = true;
    quint64 m_generation = 0;
    int m_wantedRevision = 0;
};
