// The history section's controller: the request of a page, the totals and page count, the
// filters and their one-tick reloads, overlapping loads and failures, the export address and
// opening an archived chat.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "ListFixture.h"
#include "screens_desktop/history/list/DHistoryListController.h"

using namespace list_fixture;

namespace {

const QByteArray kHistory = "/api/chat/client/history/";

// The visitor "v1" has to match the key under "users" in answer(), which is where the row's
// visitor name comes from.
Json chat(int apiId, const char* status = "ended") {
    return {{"siteId", 5},
            {"apiId", apiId},
            {"widgetId", 7},
            {"visitor", "v1"},
            {"status", status},
            {"messagesCount", 4},
            {"createdAt", "2024-03-04 10:00:00"}};
}

// The totals are Json, not int, so a test can send them as a number or as text: the defaults are
// the text "0", while most callers pass `all` as a number. Chats get the ids 100, 101 and so on,
// with every second one "lost"; widgets are numbered from 7.
Json answer(int chats, const Json& all, const Json& completed = "0", const Json& lost = "0",
            int widgets = 2) {
    // An explicit array keeps "chats" as [] when no chats are asked for; a default-constructed
    // Json would be sent as null.
    Json list = Json::array();
    for (int i = 0; i < chats; ++i) list.push_back(chat(100 + i, i % 2 ? "lost" : "ended"));
    Json chatWidgets = Json::array();
    for (int i = 0; i < widgets; ++i)
        chatWidgets.push_back({{"id", 7 + i}, {"name", "Sales"}, {"site", "shop.example"}});
    return {{"chat_stat", {{"all", all}, {"completed", completed}, {"lost", lost}}},
            {"chats", list},
            {"users", {{"v1", {{"role", "visitor"}, {"name", "Guest 1"}}}}},
            {"chat_widgets", chatWidgets}};
}

}  // namespace

// Each test builds its own Fixture and controller, so only `pushed` is shared between tests.
class TstHistoryList : public QObject {
    Q_OBJECT

    QStringList pushed;

    // The controller is given references into the fixture and a raw provider pointer, so `f` must
    // outlive what is returned. Navigation is replaced by a recorder that stores the route and the
    // "chatId" argument in `pushed`.
    std::unique_ptr<DHistoryListController> make(Fixture& f) {
        auto controller = std::make_unique<DHistoryListController>(
            f.session, f.time,
            [this](const QString& route, const QVariantMap& arguments) {
                pushed << route + " " + arguments.value("chatId").toString();
            },
            f.api.get());
        // The tester checks the model's signals and indexes whenever the model changes and reports
        // violations as test failures. The controller is its parent and deletes it.
        new QAbstractItemModelTester(controller->chats(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     controller.get());
        return controller;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no route
    // leaks from one to the next.
    void init() { pushed.clear(); }

    // The page count is the total divided by 20, rounded up: 21 gives 2, and 395 / 20 = 19.75
    // gives 20. An empty list has 0 pages, not 1.
    void pagesAndTotals_data() {
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("pages");
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("one full page") << 20 << 1;
        QTest::newRow("one more") << 21 << 2;
        QTest::newRow("many") << 395 << 20;
    }

    void pagesAndTotals() {
        QFETCH(int, all);
        QFETCH(int, pages);
        Fixture f;
        // The answer holds at most one page of rows while the total stays at `all`, as with 395
        // chats and 20 rows. The count must therefore come from the total and not from the rows
        // received.
        f.server.on("GET", kHistory,
                    ScriptedAnswer::json(200, answer(std::min(all, 20), all, "12", "3")));
        auto history = make(f);
        history->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!history->loading(), 5000);
        QCOMPARE(history->count(), pages);
        QCOMPARE(history->stat("all"), qint64(all));
        QCOMPARE(history->stat("completed"), qint64(12));
        QCOMPARE(history->stat("lost"), qint64(3));
        QCOMPARE(history->getChats().size(), std::min(all, 20));
    }

    // A total may be a number or digits in text; whatever cannot be read as a qint64 becomes 0.
    // 1e300 is a valid JSON number but far outside that range, so it counts as unreadable too.
    void statValues_data() {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("value");
        QTest::newRow("number") << QByteArray("42") << qint64(42);
        QTest::newRow("digits as text") << QByteArray(R"("17")") << qint64(17);
        QTest::newRow("not digits") << QByteArray(R"("many")") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("huge float") << QByteArray("1e300") << qint64(0);
    }

    void statValues() {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, value);
        // The column holds raw JSON text, which is why the text rows carry their own quotes: "17"
        // in quotes parses to a string, 42 without them to a number.
        const Json chatStat = {{"all", Json::parse(stat.constData())}};
        QCOMPARE(DHistoryListController::statValue(chatStat, "all"), value);
        // A key that is absent altogether also reads as 0.
        QCOMPARE(DHistoryListController::statValue(chatStat, "lost"), qint64(0));
    }

    // The first load asks for the week before now as "period"; the rows are the answer's,
    // keyed by their REST ids, in history mode.
    void firstRequestAndRows() {
        Fixture f;
        f.server.on("GET", kHistory, ScriptedAnswer::json(200, answer(3, 3)));
        auto history = make(f);
        QVERIFY(history->firstLoad());
        history->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!history->firstLoad(), 5000);
        // Comparing the whole list fixes the order as well as the values, and other tests rely on
        // these positions. With no widget chosen the member is still sent, with an empty value.
        // The start is seven days before 5 March, counting 29 February: 2024-02-27.
        QCOMPARE(f.filterOf(kHistory),
                 (QList<std::pair<QString, QString>>{{"filter[offset]", "0"},
                                                     {"filter[limit]", "20"},
                                                     {"filter[chat_widget_id]", ""},
                                                     {"filter[date_type]", "period"},
                                                     {"filter[date_start]", "2024-02-27"},
                                                     {"filter[date_end]", "2024-03-05"}}));
        const QModelIndex first = history->chats()->index(0);
        QCOMPARE(first.data(ChatListModel::ChatKeyRole).toString(), QString("100"));
        QCOMPARE(first.data(ChatListModel::VisitorNameRole).toString(), QString("Guest 1"));
        // Row 1 is the first "lost" chat that answer() makes, and that status is shown as
        // "Missed".
        QCOMPARE(history->chats()->index(1).data(ChatListModel::StatusTextRole).toString(),
                 QString("Missed"));
        QCOMPARE(history->widgetItems().size(), 2);
        QCOMPARE(history->widgetItems().at(0).toMap().value("label").toString(),
                 QString("shop.example - Sales"));
        // Operators without a realtime key are not offered.
        QCOMPARE(history->operators().size(), 2);
    }

    // Every tick reloads from page 1; the last load carries both operators and the rating; the
    // sentence reads the names in the offered order.
    void filterTicksReloadFromPageOne() {
        Fixture f;
        f.server.on("GET", kHistory, ScriptedAnswer::json(200, answer(20, 60)));
        auto history = make(f);
        history->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!history->loading(), 5000);
        // A total of 60 makes three pages, so page 3 exists; starting there lets the later checks
        // tell a return to page 1 from staying put.
        history->pageChosen(3);
        QTRY_COMPARE_WITH_TIMEOUT(history->page(), 3, 5000);

        history->toggleUser(3);
        history->toggleUser(1);
        history->toggleRate(5);
        // Both link texts follow the ticks at once, before any of the new loads has been answered.
        QCOMPARE(history->operatorLinkText(), QString("Anna Demo, Boris Colleague"));
        QCOMPARE(history->rateLinkText(), QString("Excellent"));
        // One request from onInit, one from the page change and one for each of the three ticks
        // make five.
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kHistory), 5, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(history->page(), 1, 5000);
        // The three ticks' loads go out side by side and may reach the server in any order:
        // one of them, the newest, carries every filter from page 1.
        int carryingAll = 0;
        // Requests 0 and 1 were the first load and page 3, so the ticks are 2 to 4. The first tick
        // carries operator 3 alone, the second adds operator 1 and the third adds the rating, so
        // exactly one request can match all three conditions.
        for (int n = 2; n < 5; ++n) {
            const auto filter = f.filterOf(kHistory, n);
            if (filter.contains(std::pair<QString, QString>("filter[rates][]", "5")) &&
                filter.contains(std::pair<QString, QString>("filter[users][]", "3")) &&
                filter.contains(std::pair<QString, QString>("filter[users][]", "1"))) {
                // Position 0 is the offset: "0" means page 1, whereas staying on page 3 would send
                // "40".
                QCOMPARE(filter.at(0).second, QString("0"));
                ++carryingAll;
            }
        }
        QCOMPARE(carryingAll, 1);

        history->selectedWidgetUpdated(8);
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kHistory), 6, 5000);
        QCOMPARE(f.filterOf(kHistory).at(2).second, QString("8"));
        history->clearUsers();
        QCOMPARE(history->operatorLinkText(), QString("All operators"));
    }

    // Choosing "today" still sends "period", with today's date at both ends; an export while
    // page 3 shows carries its offset, no widget value and no empty rating member.
    void todayAndTheExportAddress() {
        Fixture f;
        f.server.on("GET", kHistory, ScriptedAnswer::json(200, answer(20, 60)));
        auto history = make(f);
        history->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!history->loading(), 5000);
        const QDateTime today(QDate(2024, 3, 5), QTime(0, 0));
        history->dateUpdated(int(DateSelectorBtnTypes::today), today, today);
        QTRY_COMPARE_WITH_TIMEOUT(history->dateType(), int(DateSelectorBtnTypes::today), 5000);
        // Positions 3 and 4 are date_type and date_start in the order firstRequestAndRows fixes.
        QCOMPARE(f.filterOf(kHistory).at(3).second, QString("period"));
        QCOMPARE(f.filterOf(kHistory).at(4).second, QString("2024-03-05"));
        history->pageChosen(3);
        QTRY_COMPARE_WITH_TIMEOUT(history->page(), 3, 5000);
        const DownloadLink link = history->exportLink();
        // The offset is (3 - 1) * 20 = 40. The unset widget appears as a bare name without "=",
        // and the brackets are percent-encoded because the comparison is made on the fully encoded
        // address.
        QCOMPARE(link.url.toString(QUrl::FullyEncoded),
                 f.server.baseUrl().toString() +
                     "/api/chat/client/history/export?filter%5Boffset%5D=40&filter%5Blimit%5D=20"
                     "&filter%5Bchat_widget_id%5D&filter%5Bdate_type%5D=period&filter%5B"
                     "date_start%5D=2024-03-05&filter%5Bdate_end%5D=2024-03-05");
        QCOMPARE(
            link.headers,
            (QList<std::pair<QByteArray, QByteArray>>{{"Authorization", "Bearer secret-token"}}));
    }

    // An older answer arriving after a newer one is dropped; a failed load keeps rows, page
    // and filters, and the controls go back to them.
    void overlappingAndFailedLoads() {
        Fixture f;
        f.server.on("GET", kHistory, ScriptedAnswer::json(200, answer(20, 60)));
        auto history = make(f);
        history->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!history->loading(), 5000);

        ScriptedAnswer slow = ScriptedAnswer::json(200, answer(1, 1));
        // The delay runs on the virtual clock, so this answer is held back until the test advances
        // the time, however long the real waits take.
        slow.delayMs = 10'000;
        f.server.on("GET", kHistory, slow);
        history->selectedWidgetUpdated(7);
        // The slow request must have reached the server before the script is replaced, or it would
        // be given the quick answer instead.
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kHistory), 2, 5000);
        f.server.on("GET", kHistory, ScriptedAnswer::json(200, answer(20, 40)));
        history->pageChosen(2);
        QTRY_COMPARE_WITH_TIMEOUT(history->page(), 2, 5000);
        LogWatch log;
        f.time.advance(10'000);
        // Dropping an answer changes nothing on screen, so the log line is the only sign that it
        // has arrived. Only then do the checks below prove something: 40 and 20 rows remain, where
        // the old answer would have left 1 and 1.
        QTRY_VERIFY_WITH_TIMEOUT(log.saw("dropped the answer of an older load"), 5000);
        QCOMPARE(history->stat("all"), qint64(40));
        QCOMPARE(history->chats()->rowCount(), 20);

        f.server.on("GET", kHistory, ScriptedAnswer::json(500, Json::object()));
        QSignalSpy failed(history.get(), &DHistoryListController::loadFailed);
        history->toggleRate(0);
        // The text shows the new choice while the load is still running; after the failure it
        // returns to "Any", the last choice that loaded successfully.
        QCOMPARE(history->rateLinkText(), QString("No rating"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        QVERIFY(!history->loading());
        // A filter tick asks for page 1, but the page moves only with a successful answer, so the
        // failure leaves it at 2.
        QCOMPARE(history->page(), 2);
        QCOMPARE(history->rateLinkText(), QString("Any"));
        // The whole log is compared, so this also shows that the dropped answer raised no message
        // of its own.
        QCOMPARE(f.feedback->take(),
                 QStringList{"error: Could not load the data | Please try again later"});
    }

    void rowClickPushesTheArchivedView() {
        Fixture f;
        auto history = make(f);
        // Opening a chat needs no loaded list. The id goes into both the route and the argument,
        // and text that is not a number pushes nothing, hence the single entry expected.
        history->openChat("120");
        history->openChat("not-a-number");
        QCOMPARE(pushed, QStringList{"/history/show/120 120"});
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below, once
// the class is complete.
QTEST_MAIN(TstHistoryList)
#include "tst_history_list.moc"
