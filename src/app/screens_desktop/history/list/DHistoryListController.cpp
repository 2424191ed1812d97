/*
 * Drives a paged, filtered list of past chats. Two filters are kept: m_filter describes the page
 * on show, m_wanted what the selectors display, including a choice still loading. The selector
 * handlers copy m_wanted, change the copy and hand it to load, which starts a coroutine. A good
 * answer fills the store, rows, statistics and page count, and its filter becomes m_filter; a
 * failure sets m_wanted back to m_filter. A generation counter ensures that only the answer to the
 * latest load is applied.
 */
#include "screens_desktop/history/list/DHistoryListController.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "core/async/Detach.h"
#include "core/http/ApiProvider.h"
#include "core/infrastructure/firebase/service/LocalDbService.h"
#include "core/language/LocaleKeys.h"
#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"
#include "core/util/libs/saver/ApiExport.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"
#include "domains/chat/resources/ChatRepository.h"

Q_LOGGING_CATEGORY(lcHistory, "parlora.history")

namespace {

// The day is the operator's local one: 22:30 UTC at an offset of +3 hours already belongs to the
// next date.
QString dayText(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString rateLabel(qint64 rate) {
    switch (rate) {
        case 0:
            return LocaleKeys::rate0();
        case 1:
            return LocaleKeys::rate1();
        case 2:
            return LocaleKeys::rate2();
        case 3:
            return LocaleKeys::rate3();
        case 4:
            return LocaleKeys::rate4();
        case 5:
            return LocaleKeys::rate5();
        default:
            return {};
    }
}

QVariantList toVariantList(const QList<qint64>& values) {
    QVariantList list;
    for (const qint64 value : values) list.append(value);
    return list;
}

}  // namespace

DHistoryListController::DHistoryListController(AppSession& session, TimeSource& time,
                                               RoutePusher pushRoute, ApiProvider* api,
                                               QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_pushRoute(std::move(pushRoute))
    , m_api(api)
    , m_store(std::make_unique<LocalDbService>(session, time))
    , m_rows(std::make_unique<ChatListModel>(
          /*historyMode=*/true,
          [&session] {
              // Looked up at each call, so the key follows the session; without app data or a user
              // key it is empty.
              const AppData* data = session.appData();
              return data ? data->user().key().value_or(QString()) : QString();
          },
          [&time] { return time.nowMs(); })) {
    m_rows->setStore(m_store.get());
    m_filter.startWeekBefore(time.nowMs());
    // Both filters start equal, so the selectors agree with the first request, which onInit sends.
    m_wanted = m_filter;
}

DHistoryListController::~DHistoryListController() = default;

void DHistoryListController::onInit() {
    loadData();
}

// Reads a counter that may arrive as an integer, a float or a numeric string; a missing name or
// another type counts as 0.
qint64 DHistoryListController::statValue(const Json& chatStat, const char* name) {
    if (!chatStat.is_object())
        return 0;
    const auto it = chatStat.find(name);
    if (it == chatStat.end())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // Casting a double outside the qint64 range is undefined, so the bound is tested first.
        // 12.9 becomes 12; NaN and infinity become 0.
        return std::isfinite(value) && std::abs(value) < 9e15 ? qint64(value) : 0;
    }
    if (it->is_string()) {
        bool ok = false;
        const qint64 value =
            QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? value : 0;
    }
    return 0;
}

QVariantMap DHistoryListController::stats() const {
    return {{QStringLiteral("all"), m_all},
            {QStringLiteral("completed"), m_completed},
            {QStringLiteral("lost"), m_lost}};
}

qint64 DHistoryListController::stat(const char* name) const {
    return stats().value(QString::fromLatin1(name)).toLongLong();
}

QVariantList DHistoryListController::widgetItems() const {
    QVariantList items;
    for (const api::ChatWidget& widget : m_chatWidgets)
        items.append(QVariantMap{
            {QStringLiteral("id"), widget.id()},
            {QStringLiteral("label"), widget.site() + QStringLiteral(" - ") + widget.name()}});
    return items;
}

QVariant DHistoryListController::wantedWidgetId() const {
    // The wrapped nullptr reaches QML as null, where an empty QVariant would be undefined.
    return m_wanted.widgetId ? QVariant(*m_wanted.widgetId) : QVariant::fromValue(nullptr);
}

QVariantList DHistoryListController::wantedUsers() const {
    return toVariantList(m_wanted.users);
}

QVariantList DHistoryListController::wantedRates() const {
    return toVariantList(m_wanted.rates);
}

QList<api::User> DHistoryListController::getUsers() const {
    QList<api::User> offered;
    if (const AppData* data = m_session.appData())
        for (const api::User& user : data->users())
            if (user.key())
                offered.append(user);
    return offered;
}

QVariantList DHistoryListController::operators() const {
    QVariantList list;
    for (const api::User& user : getUsers())
        list.append(QVariantMap{{QStringLiteral("id"), user.id()},
                                {QStringLiteral("name"), user.nameFull()}});
    return list;
}

QString DHistoryListController::operatorLinkText() const {
    if (m_wanted.users.isEmpty())
        return LocaleKeys::allOperators();
    QStringList names;
    // Names follow the order of the user list, not the order of selection, and a chosen id without
    // an offered user adds nothing.
    for (const api::User& user : getUsers())
        if (m_wanted.users.contains(user.id()))
            names.append(user.nameFull());
    return names.join(QStringLiteral(", "));
}

QString DHistoryListController::rateLinkText() const {
    if (m_wanted.rates.isEmpty())
        return LocaleKeys::doesntMatter();
    QStringList labels;
    for (qint64 rate = 0; rate <= 5; ++rate)
        if (m_wanted.rates.contains(rate))
            labels.append(rateLabel(rate));
    return labels.join(QStringLiteral(", "));
}

void DHistoryListController::loadData() {
    // Loads the filter of the page on show, so a choice still waiting for its answer is given up.
    load(m_filter);
}

void DHistoryListController::selectedWidgetUpdated(const QVariant& id) {
    // Starting from m_wanted lets quick choices add up: a widget picked while a rate change is
    // loading keeps that rate.
    Filter filter = m_wanted;
    bool ok = false;
    const qint64 widgetId = id.toLongLong(&ok);
    // A null, invalid or non-numeric id removes the widget restriction.
    filter.widgetId = id.isValid() && !id.isNull() && ok ? std::optional(widgetId) : std::nullopt;
    // Another selection can have fewer pages, so the list returns to the first.
    filter.page = 1;
    load(filter);
}

void DHistoryListController::operatorsOnUpdated(const QList<qint64>& users,
                                                const QList<qint64>& rates) {
    Filter filter = m_wanted;
    filter.users = users;
    filter.rates = rates;
    filter.page = 1;
    load(filter);
}

void DHistoryListController::toggleUser(qint64 id) {
    QList<qint64> users = m_wanted.users;
    // removeOne reports whether the id was there: toggling 7 in {3, 7} leaves {3}, and toggling it
    // again appends it.
    if (!users.removeOne(id))
        users.append(id);
    operatorsOnUpdated(users, m_wanted.rates);
}

void DHistoryListController::clearUsers() {
    operatorsOnUpdated({}, m_wanted.rates);
}

void DHistoryListController::toggleRate(int rate) {
    if (rate < 0 || rate > 5)
        return;
    QList<qint64> rates = m_wanted.rates;
    if (!rates.removeOne(rate))
        rates.append(rate);
    operatorsOnUpdated(m_wanted.users, rates);
}

void DHistoryListController::clearRates() {
    operatorsOnUpdated(m_wanted.users, {});
}

void DHistoryListController::dateUpdated(int type, const QDateTime& start, const QDateTime& end) {
    Filter filter = m_wanted;
    filter.chooseDates(type, start, end);
    load(filter);
}

void DHistoryListController::pageChosen(int page) {
    Filter filter = m_wanted;
    filter.choosePage(page);
    load(filter);
}

void DHistoryListController::openChat(const QString& chatKey) {
    bool ok = false;
    // The route needs a numeric id, so a key that does not parse opens nothing.
    const qint64 chatId = chatKey.toLongLong(&ok);
    if (!ok || !m_pushRoute)
        return;
    m_pushRoute(QStringLiteral("/history/show/") + chatKey, {{QStringLiteral("chatId"), chatId}});
}

api::HistoryListRequest DHistoryListController::request() const {
    return requestFor(m_filter);
}

api::HistoryListRequest DHistoryListController::requestFor(const Filter& filter) {
    api::HistoryListRequest::Data data;
    // Pages count from 1: page 1 starts at offset 0, page 3 skips two full pages.
    data.offset = qint64(filter.page - 1) * pageSize;
    data.limit = pageSize;
    data.chatWidgetId = filter.widgetId;
    // Whatever preset the selector shows, the list asks for the explicit period.
    data.dateType = QStringLiteral("period");
    data.dateStart = dayText(filter.dateStart);
    data.dateEnd = dayText(filter.dateEnd);
    data.rates = filter.rates;
    data.users = filter.users;
    return api::HistoryListRequest(std::move(data));
}

// Built from m_filter, so the export matches the list on show even while another choice is
// loading.
DownloadLink DHistoryListController::exportLink() const {
    return apiExportLink(m_api ? *m_api : ApiProvider::registered(),
                         QStringLiteral("/chat/client/history/export"), request().toFilterQuery());
}

void DHistoryListController::download() {
    DownloadLink link;
    try {
        link = exportLink();
    } catch (const std::logic_error& error) {
        // No REST client (nobody signed in): nothing to export from.
        qCWarning(lcHistory) << "the history cannot be exported:" << error.what();
        return;
    }
    detach(saveApiExport(std::move(link), QStringLiteral("xlsx"), QStringLiteral("chats")),
           "exporting the history");
}

void DHistoryListController::load(Filter filter) {
    // Taking a new number makes the answers of all earlier loads stale.
    const quint64 generation = ++m_generation;
    m_wanted = filter;
    ++m_wantedRevision;
    emit wantedChanged();
    // Overlapping loads share one loading phase, so the signal is sent only when it begins.
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    detach(loadTask(std::move(filter), generation), "loading the history");
}

QCoro::Task<> DHistoryListController::loadTask(Filter filter, quint64 generation) {
    // The controller can be destroyed during the await; members are touched afterwards only
    // through this pointer, once it is checked.
    QPointer<DHistoryListController> self(this);
    std::optional<DataResponse<api::HistoryListResponse>> answer;
    try {
        // The repository and the call live in the coroutine frame, so both last until the answer
        // is there.
        ChatRepository repository(m_api);
        auto call = repository.getHistoryList(requestFor(filter));
        answer = co_await call;
    } catch (const std::exception& error) {
        // An answer the reader rejects: reported like an answer with an error.
        qCWarning(lcHistory) << "a page of the history could not be read:" << error.what();
    }
    if (!self)
        co_return;
    // A stale answer leaves m_loading set, because the newer load is still running and will clear
    // it.
    if (generation != self->m_generation) {
        qCInfo(lcHistory) << "dropped the answer of an older load";
        co_return;
    }
    if (answer && answer->isSuccess() && answer->data) {
        const api::HistoryListResponse& page = *answer->data;
        // Chats and users go into the store before the model gets its rows, since the model is
        // bound to that store.
        self->m_store->setChats(page.chats());
        self->m_store->setUsers(page.users());
        QList<fire::FireChat> rows;
        for (const auto& [key, chat] : self->m_store->chats()) rows.append(chat);
        self->m_rows->setChats(rows);
        self->m_all = statValue(page.chatStat(), "all");
        self->m_completed = statValue(page.chatStat(), "completed");
        self->m_lost = statValue(page.chatStat(), "lost");
        // Rounds up: with 20 chats a page, 41 chats make (41 + 19) / 20 = 3 pages. A negative
        // total counts as none.
        self->m_count = int((std::max<qint64>(0, self->m_all) + pageSize - 1) / pageSize);
        self->m_chatWidgets = page.chatWidgets();
        // Set before listChanged, so its handlers already see the filter that belongs to the new
        // rows.
        self->m_filter = filter;
        emit self->listChanged();
    } else {
        // A connectivity error shows no toast here; other failures do, including an exception,
        // which leaves the answer empty.
        if (!answer || answer->status != Status::ConnectivityError)
            if (auto* feedback = Feedback::instance())
                feedback->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
        // The list still holds the former page, so the selectors return to its filter.
        self->m_wanted = self->m_filter;
        ++self->m_wantedRevision;
        emit self->wantedChanged();
        emit self->loadFailed();
    }
    // Reached after success and failure alike, so a failed first load also ends the first-load
    // state.
    self->m_firstLoad = false;
    self->m_loading = false;
    emit self->loadingChanged();
}
