/*
 * Loads the leads page by page and builds the link for their export. Search, date and page choices
 * each copy the newest wanted filter, change it and pass it to load, which starts a coroutine with
 * a fresh generation number. If its answer is still the newest, that filter becomes the shown one
 * and the model is filled; on failure the wanted filter falls back to the shown one. List and
 * export requests share requestFor, which treats the search text differently for each.
 */
#include "screens_desktop/lead/list/DLeadListController.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

#include "core/async/Detach.h"
#include "core/http/ApiProvider.h"
#include "core/language/LocaleKeys.h"
#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"
#include "core/util/libs/saver/ApiExport.h"
#include "domains/chat/resources/ChatRepository.h"

Q_LOGGING_CATEGORY(lcLeads, "parlora.leads")

namespace {

// The request carries local calendar days, so a moment late in the UTC evening can count as the
// next day further east.
QString leadDayText(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

void showLoadingError() {
    if (auto* feedback = Feedback::instance())
        feedback->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
}

}  // namespace

DLeadListController::DLeadListController(TimeSource& time, ApiProvider* api, QObject* parent)
    : QObject(parent), m_api(api), m_leads(std::make_unique<LeadListModel>(time)) {
    m_filter.startWeekBefore(time.nowMs());
    // Both start equal, so a choice made before the first answer builds on the same week.
    m_wanted = m_filter;
}

DLeadListController::~DLeadListController() = default;

void DLeadListController::onInit() {
    loadData();
}

void DLeadListController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

void DLeadListController::loadData() {
    // Takes the shown filter, not the wanted one, so a choice that is still loading is given up.
    load(m_filter);
}

void DLeadListController::search() {
    // Starting from the wanted filter keeps a date range chosen while a load is running. The page
    // goes back to 1 because the old one may lie past the end of the new result.
    Filter filter = m_wanted;
    filter.page = 1;
    load(filter);
}

void DLeadListController::dateUpdated(int type, const QDateTime& start, const QDateTime& end) {
    Filter filter = m_wanted;
    filter.chooseDates(type, start, end);
    load(filter);
}

void DLeadListController::pageChosen(int page) {
    Filter filter = m_wanted;
    filter.choosePage(page);
    load(filter);
}

QString DLeadListController::reduceSearchText(const QString& text) {
    // A match needs at least nine digits, in groups of three, three and three to seven:
    // 555-123-4567 matches, 555-123-45 doesn't.
    static const QRegularExpression phoneLike(
        QStringLiteral("[\\+]?[(]?[0-9]{3}[)]?[-\\s\\.]?[0-9]{3}[-\\s\\.]?[0-9]{2,6}\\d"));
    static const QRegularExpression notDigit(QStringLiteral("[^\\d]"));
    if (!phoneLike.match(text).hasMatch())
        return text;
    // Digits are kept from the whole text, not just from the match: +1 (555) 123-4567 becomes
    // 15551234567.
    QString digits = text;
    return digits.remove(notDigit);
}

api::LeadListRequest DLeadListController::request(bool forExport) const {
    return requestFor(m_filter, forExport);
}

api::LeadListRequest DLeadListController::requestFor(const Filter& filter, bool forExport) const {
    api::LeadListRequest::Data data;
    // Pages count from 1, so page 3 gives offset 40. Widening before the multiplication keeps a
    // large page number from overflowing int.
    data.offset = qint64(filter.page - 1) * pageSize;
    data.limit = pageSize;
    data.text = forExport ? m_searchText : reduceSearchText(m_searchText);
    data.dateType = getDateTypeFromEnum(filter.dateType);
    data.dateStart = leadDayText(filter.dateStart);
    data.dateEnd = leadDayText(filter.dateEnd);
    return api::LeadListRequest(std::move(data));
}

DownloadLink DLeadListController::exportLink() const {
    return apiExportLink(m_api ? *m_api : ApiProvider::registered(),
                         QStringLiteral("/chat/client/offline_messages/export"),
                         request(/*forExport=*/true).toFilterQuery());
}

void DLeadListController::download() {
    DownloadLink link;
    try {
        link = exportLink();
    } catch (const std::logic_error& error) {
        // No REST client (nobody signed in): nothing to export from.
        qCWarning(lcLeads) << "the leads cannot be exported:" << error.what();
        return;
    }
    detach(saveApiExport(std::move(link), QStringLiteral("xls"), QStringLiteral("leads")),
           "exporting the leads");
}

void DLeadListController::load(Filter filter) {
    // Raising the number turns each load still running into an older one, whose answer is then
    // dropped.
    const quint64 generation = ++m_generation;
    m_wanted = filter;
    setLoading(true);
    detach(loadTask(std::move(filter), generation), "loading the leads");
}

QCoro::Task<> DLeadListController::loadTask(Filter filter, quint64 generation) {
    // The controller can be deleted while the request is pending; this guard shows it after the
    // wait, before a member is touched.
    QPointer<DLeadListController> self(this);
    std::optional<DataResponse<api::LeadListResponse>> answer;
    try {
        ChatRepository repository(m_api);
        auto call = repository.getLeadList(requestFor(filter, /*forExport=*/false));
        answer = co_await call;
    } catch (const std::exception& error) {
        // An answer the reader rejects: reported like an answer with an error.
        qCWarning(lcLeads) << "a page of leads could not be read:" << error.what();
    }
    if (!self)
        co_return;
    // Returns without touching the loading state, which belongs to the newer load.
    if (generation != self->m_generation) {
        qCInfo(lcLeads) << "dropped the answer of an older load";
        co_return;
    }
    if (answer && answer->isSuccess() && answer->data) {
        const api::LeadListResponse& page = *answer->data;
        self->m_filter = filter;
        // Rounds up: 41 leads give 60 / 20 = 3 pages, 40 give 59 / 20 = 2, and none give 0. A
        // negative total counts as none.
        self->m_count = int((std::max<qint64>(0, page.quant()) + pageSize - 1) / pageSize);
        // The second argument is the number of the page's first lead: page 3 starts at 41.
        self->m_leads->setLeads(page.offlineMessages(), (filter.page - 1) * pageSize + 1);
        emit self->pageChanged();
        emit self->filterChanged();
    } else {
        // A connection error raises no toast here; an exception or another failure does.
        if (!answer || answer->status != Status::ConnectivityError)
            showLoadingError();
        // Without this the next choice would build on the page or dates that just failed.
        self->m_wanted = self->m_filter;
        emit self->loadFailed();
    }
    // firstLoad is announced by loadingChanged too, so it is set before that signal; a failed load
    // also ends it.
    self->m_firstLoad = false;
    self->m_loading = false;
    emit self->loadingChanged();
}

void DLeadListController::setLoading(bool loading) {
    // m_loading starts as true, so the first load raises no signal until it ends.
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}
