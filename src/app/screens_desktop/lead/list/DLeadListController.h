#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/date/DateSelection.h"
#include "core/util/date/DatedPageFilter.h"
#include "core/util/libs/saver/DSaver.h"
#include "domains/chat/models/requests/LeadListRequest.h"
#include "screens_desktop/lead/list/LeadListModel.h"

class ApiProvider;
class TimeSource;

// The leads section: the leads of the account twenty at a time, searched by a text (a phone
// number in it is sent as its digits alone), narrowed by a date range, paged and exported.
//
// A load carries the page and filters it asks for; they become the list's own only when its
// answer arrives, so the rows, the paginator and the numbering always agree. A newer load
// wins: an older answer that arrives later is dropped, and only the newest load ends
// `loading`.
class PARLORA_APP_EXPORT DLeadListController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DLeadListController is created by the home shell")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool firstLoad READ firstLoad NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY pageChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(LeadListModel* leads READ leads CONSTANT)
    Q_PROPERTY(int dateType READ dateType NOTIFY filterChanged)
    Q_PROPERTY(QDateTime dateStart READ dateStart NOTIFY filterChanged)
    Q_PROPERTY(QDateTime dateEnd READ dateEnd NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    static constexpr int pageSize = 20;

    // `api` null: the registered ApiProvider.
    explicit DLeadListController(TimeSource& time, ApiProvider* api = nullptr,
                                 QObject* parent = nullptr);
    ~DLeadListController() override;

    // Loads page 1 of the week before now.
    void onInit() override;

    bool loading() const { return m_loading; }
    bool firstLoad() const { return m_firstLoad; }
    int count() const { return m_count; }
    int page() const { return m_filter.page; }
    LeadListModel* leads() const { return m_leads.get(); }
    int dateType() const { return int(m_filter.dateType); }
    QDateTime dateStart() const { return m_filter.dateStart; }
    QDateTime dateEnd() const { return m_filter.dateEnd; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // Loads the current page with the current filters and search text.
    Q_INVOKABLE void loadData();
    // Page 1 with the search text as it is now.
    Q_INVOKABLE void search();
    Q_INVOKABLE void dateUpdated(int type, const QDateTime& start, const QDateTime& end);
    Q_INVOKABLE void pageChosen(int page);
    // Saves the filtered leads as "leads.xls" where the operator chooses.
    Q_INVOKABLE void download();

    // A search text that holds a phone-like run of digits is sent as its digits alone.
    static QString reduceSearchText(const QString& text);
    // The request of the current page; `forExport` sends the search text as typed.
    api::LeadListRequest request(bool forExport = false) const;
    // The export's address and its bearer header (read now).
    DownloadLink exportLink() const;

signals:
    void loadingChanged();
    void pageChanged();
    void filterChanged();
    void searchTextChanged();
    // A load failed; the list keeps its page and filters, which the page shows again.
    void loadFailed();

private:
    using Filter = DatedPageFilter;

    api::LeadListRequest requestFor(const Filter& filter, bool forExport) const;
    void load(Filter filter);
    QCoro::Task<> loadTask(Filter filter, quint64 generation);
    void setLoading(bool loading);

    ApiProvider* m_api;
    std::unique_ptr<LeadListModel> m_leads;
    // The list's own page and filters, and those of the newest load.
    Filter m_filter;
    Filter m_wanted;
    QString m_searchText;
    int m_count = 0;
    bool m_loading = true;
    bool m_firstLoad = true;
    quint64 m_generation = 0;
};
