// The leads section's controller and its rows: the search reduction, the request of a page,
// the export address, paging and numbering, overlapping loads and failures, and the links a
// lead's values may become.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "ListFixture.h"
#include "screens_desktop/lead/list/DLeadListController.h"

using namespace list_fixture;

namespace {

const QByteArray kLeads = "/api/chat/client/offline_messages/";

// The creation time falls on the fixture's current day, which is why leadRows expects "today
// 10:00".
Json lead(int id, const char* typeForm = "lead") {
    return {{"id", id},
            {"type_form", typeForm},
            {"name", "Lead " + std::to_string(id)},
            {"phone", "+7 912 345-67-89"},
            {"email", "lead@example.com"},
            {"created_at", "2024-03-05T10:00:00"}};
}

// `quant` is the total over all pages, independent of `count`: page(41, 5, 45) is the last page of
// 45 leads, with ids 41 to 45.
Json page(int first, int count, int quant) {
    Json leads = Json::array();
    for (int i = 0; i < count; ++i) leads.push_back(lead(first + i));
    return {{"offline_messages", leads}, {"quant", quant}};
}

}  // namespace

// Tests that go through the controller cover loading and paging; the reduction, the row texts and
// the links are checked directly on static functions or on a model without a server.
class TstLeadList : public QObject {
    Q_OBJECT

    static std::unique_ptr<DLeadListController> make(Fixture& f) {
        // The controller keeps using the clock and the provider it is given here, so a test that
        // swaps the provider has to call make() again.
        auto controller = std::make_unique<DLeadListController>(f.time, f.api.get());
        new QAbstractItemModelTester(controller->leads(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     controller.get());
        return controller;
    }

private slots:
    // The rows fix when typed text is cut down to digits. Blanks, a plus and parentheses around a
    // long number are removed, and so is a name in front of it, while text without a number passes
    // through unchanged.
    void searchReduction_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("phone with blanks") << "+7 912 345 6789"
                                           << "79123456789";
        // The same eleven digits as the row above, but ending in groups of two: this form is sent
        // exactly as typed, not as 79123456789.
        QTest::newRow("two-digit groups at the end") << "+7 912 345-67-89"
                                                     << "+7 912 345-67-89";
        QTest::newRow("name and ten digits") << "Ivan 9123456789"
                                             << "9123456789";
        QTest::newRow("eight digits") << "12345678"
                                      << "12345678";
        QTest::newRow("parentheses") << "(912) 345-6789"
                                     << "9123456789";
        QTest::newRow("plain text") << "delivery"
                                    << "delivery";
        QTest::newRow("empty") << ""
                               << "";
    }

    void searchReduction() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(DLeadListController::reduceSearchText(typed), sent);
    }

    // The first load asks for page 1 of the week before now with an empty search; rows are
    // numbered from the page's offset; the export sends the text as typed.
    void firstLoadPagingAndExport() {
        Fixture f;
        f.server.on("GET", kLeads, ScriptedAnswer::json(200, page(1, 20, 45)));
        auto leads = make(f);
        // Both flags are set from construction, before onInit sends anything, so a new list starts
        // out as loading and not as empty.
        QVERIFY(leads->firstLoad() && leads->loading());
        leads->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!leads->loading(), 5000);
        QVERIFY(!leads->firstLoad());
        // Unlike the history list, which sends "period", this one names the chosen range itself,
        // here "week". The positions matter below: 0 is the offset, 2 the text and 3 the date
        // type.
        QCOMPARE(f.filterOf(kLeads),
                 (QList<std::pair<QString, QString>>{{"filter[offset]", "0"},
                                                     {"filter[limit]", "20"},
                                                     {"filter[text]", ""},
                                                     {"filter[date_type]", "week"},
                                                     {"filter[date_start]", "2024-02-27"},
                                                     {"filter[date_end]", "2024-03-05"}}));
        // 45 leads at 20 a page need three pages, the last holding five.
        QCOMPARE(leads->count(), 3);
        QCOMPARE(leads->leads()->rowCount(), 20);

        f.server.on("GET", kLeads, ScriptedAnswer::json(200, page(21, 20, 45)));
        leads->pageChosen(2);
        QCOMPARE(leads->page(), 1);  // not before its answer
        QTRY_COMPARE_WITH_TIMEOUT(leads->page(), 2, 5000);
        // Page 2 starts at (2 - 1) * 20 = 20, so its first row is number 21.
        QCOMPARE(f.filterOf(kLeads).at(0).second, QString("20"));
        const QModelIndex first = leads->leads()->index(0);
        QCOMPARE(first.data(LeadListModel::NumberRole).toString(), QString("№21"));

        // Setting the text sends nothing by itself; the date change that follows starts the load
        // and takes the text along, in its reduced form.
        leads->setSearchText("+7 912 345 6789");
        leads->dateUpdated(int(DateSelectorBtnTypes::threeMonth),
                           QDateTime(QDate(2023, 12, 5), QTime(0, 0)),
                           QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        // The page was 2 and changes only with an answer, so reaching 1 shows that the new load
        // has finished and its request is the latest recorded.
        QTRY_COMPARE_WITH_TIMEOUT(leads->page(), 1, 5000);
        QCOMPARE(f.filterOf(kLeads).at(2).second, QString("79123456789"));
        QCOMPARE(f.filterOf(kLeads).at(3).second, QString("3month"));

        const DownloadLink link = leads->exportLink();
        // The plus that was typed is encoded as %2B because a bare plus stands for a blank here.
        // The list request above sent 79123456789 for the same text, so the export does not go
        // through the reduction.
        QCOMPARE(link.url.toString(QUrl::FullyEncoded),
                 f.server.baseUrl().toString() +
                     "/api/chat/client/offline_messages/export?filter%5Boffset%5D=0&filter%5B"
                     "limit%5D=20&filter%5Btext%5D=%2B7+912+345+6789&filter%5Bdate_type%5D="
                     "3month&filter%5Bdate_start%5D=2023-12-05&filter%5Bdate_end%5D=2024-03-05");
        QCOMPARE(
            link.headers,
            (QList<std::pair<QByteArray, QByteArray>>{{"Authorization", "Bearer secret-token"}}));
        // Loading, paging and building the export link must not show the user any message.
        QCOMPARE(f.feedback->take(), QStringList());
    }

    // Text typed without searching is used by the next page change; the rows keep the old
    // search until then.
    void typedTextRidesOnTheNextLoad() {
        Fixture f;
        f.server.on("GET", kLeads, ScriptedAnswer::json(200, page(1, 20, 45)));
        auto leads = make(f);
        leads->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!leads->loading(), 5000);
        leads->setSearchText("delivery");
        // Still only the request from onInit: typing alone does not load.
        QCOMPARE(f.requestsTo(kLeads), 1);
        leads->pageChosen(3);
        QTRY_COMPARE_WITH_TIMEOUT(leads->page(), 3, 5000);
        // Page 3 starts at (3 - 1) * 20 = 40; the typed text must not send this load back to page
        // 1, as a date change does.
        QCOMPARE(f.filterOf(kLeads).at(0).second, QString("40"));
        QCOMPARE(f.filterOf(kLeads).at(2).second, QString("delivery"));
    }

    // A slow older load that answers after a newer one is dropped; only the newest ends
    // `loading`.
    void newerLoadWins() {
        Fixture f;
        f.server.on("GET", kLeads, ScriptedAnswer::json(200, page(1, 20, 45)));
        auto leads = make(f);
        leads->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!leads->loading(), 5000);

        ScriptedAnswer slow = ScriptedAnswer::json(200, page(21, 20, 45));
        slow.delayMs = 10'000;
        f.server.on("GET", kLeads, slow);
        leads->pageChosen(2);
        // Waits until the server has taken the slow request, so that the script set next applies
        // to page 3 alone.
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(kLeads), 2, 5000);
        f.server.on("GET", kLeads, ScriptedAnswer::json(200, page(41, 5, 45)));
        leads->pageChosen(3);
        QTRY_COMPARE_WITH_TIMEOUT(leads->page(), 3, 5000);
        // The newest load has ended `loading` although the answer for page 2 is still outstanding.
        QVERIFY(!leads->loading());

        // The spy starts after both loads were sent and the newer one was answered, so whatever it
        // records can come only from the late answer. The expected count of 0 means that answer
        // does not touch `loading` at all.
        QSignalSpy loading(leads.get(), &DLeadListController::loadingChanged);
        LogWatch log;
        f.time.advance(10'000);
        QTRY_VERIFY_WITH_TIMEOUT(log.saw("dropped the answer of an older load"), 5000);
        QCOMPARE(leads->page(), 3);
        // Five rows belong to page 3; the late answer for page 2 would have brought 20.
        QCOMPARE(leads->leads()->rowCount(), 5);
        QCOMPARE(leads->leads()->index(0).data(LeadListModel::NumberRole).toString(),
                 QString("№41"));
        QCOMPARE(loading.size(), 0);
    }

    // A failed or unreadable answer shows the error toast, keeps the page and its rows and
    // ends the loading; no answer at all shows nothing.
    void failuresKeepThePage_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("shown");
        const QStringList toast{"error: Could not load the data | Please try again later"};
        QTest::newRow("server error") << 500 << QByteArray("{}") << toast;
        // The status is 200 and the JSON is valid, but the lead has nothing except its id. One
        // lead that cannot be read fails the whole load, so no partial page replaces the rows.
        QTest::newRow("unreadable lead")
            << 200 << QByteArray(R"({"offline_messages":[{"id":1}],"quant":1})") << toast;
        QTest::newRow("no answer") << 0 << QByteArray() << QStringList();
    }

    void failuresKeepThePage() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, shown);
        Fixture f;
        f.server.on("GET", kLeads, ScriptedAnswer::json(200, page(1, 20, 45)));
        auto leads = make(f);
        leads->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!leads->loading(), 5000);

        // Status 0 is the table's mark for no answer. The provider is replaced by one whose
        // address refuses connections, and a new controller is made to use it. That row's empty
        // body must not reach Json::parse, which throws on empty input.
        if (status == 0) {
            f.api = std::make_unique<ApiProvider>(FakeHttpServer::refusingUrl());
            leads = make(f);
        } else {
            f.server.on("GET", kLeads, ScriptedAnswer::json(status, Json::parse(body.constData())));
        }
        // Created after the branch above because `leads` may be a different controller by now, and
        // before pageChosen so the signal cannot be missed.
        QSignalSpy failed(leads.get(), &DLeadListController::loadFailed);
        leads->pageChosen(2);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        QVERIFY(!leads->loading());
        // In the "no answer" case this controller never had a successful load, so it is the
        // failure itself that ends the first load.
        QVERIFY(!leads->firstLoad());
        QCOMPARE(leads->page(), 1);
        QCOMPARE(f.feedback->take(), shown);
    }

    void leadRows() {
        Fixture f;  // English texts, now on 5 March 2024
        LeadListModel model(f.time);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An empty name makes the row fall back to visitor_name, so "Guest 7" is expected as the
        // client.
        Json contact = lead(7, "lead");
        contact["name"] = "";
        contact["visitor_name"] = "Guest 7";
        contact["referrer"] = "https://search.example/?q=shoes";
        Json other = lead(8, "call");
        other["referrer"] = "https://search.example/";
        // The host is null here and absent in the other lead; reading has to accept both forms.
        other["referrer_host"] = nullptr;
        other["url"] = "javascript:alert(1)";
        // The second argument is the number of the first row. The ids are 7 and 8 but the rows
        // show 21 and 22, so the numbering follows the position and not the id.
        model.setLeads(
            {api::OfflineMessage::fromJson(contact), api::OfflineMessage::fromJson(other)}, 21);
        const auto at = [&](int row, int role) {
            return model.index(row).data(role);
        };
        QCOMPARE(at(0, LeadListModel::NumberRole).toString(), QString("№21"));
        // The wording is easy to mix up: type_form "lead" is shown as "Contact", and "call" is
        // shown as "Lead". Only the first is checked for the contact flag.
        QCOMPARE(at(0, LeadListModel::TypeTextRole).toString(), QString("Contact"));
        QVERIFY(at(0, LeadListModel::ContactTypeRole).toBool());
        QCOMPARE(at(1, LeadListModel::TypeTextRole).toString(), QString("Lead"));
        QCOMPARE(at(0, LeadListModel::ClientNameRole).toString(), QString("Guest 7"));
        // Blanks are percent-encoded, while the plus and the hyphens stay as they are.
        QCOMPARE(at(0, LeadListModel::PhoneLinkRole).toString(),
                 QString("tel:+7%20912%20345-67-89"));
        QCOMPARE(at(0, LeadListModel::EmailLinkRole).toString(),
                 QString("mailto:lead@example.com"));
        QCOMPARE(at(0, LeadListModel::DateTextRole).toString(), QString("today 10:00"));
        // A referrer without its host shows no line.
        QCOMPARE(at(0, LeadListModel::ReferrerHostRole).toString(), QString());
        // The page address uses the javascript scheme, so the row offers no link.
        QCOMPARE(at(1, LeadListModel::PageLinkRole).toString(), QString());
        QCOMPARE(at(1, LeadListModel::NumberRole).toString(), QString("№22"));
    }

    // A value that may not become a link gives an empty string. The rows pair an accepted form of
    // each kind with refused ones that differ from it in a single respect.
    void linksOfLeadValues_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("link");
        QTest::newRow("phone") << "phone"
                               << "+7 (912) 345-67-89"
                               << "tel:+7%20(912)%20345-67-89";
        // A question mark would begin a query in the tel: address, so the value is refused as a
        // whole and not cut down to 123.
        QTest::newRow("phone with a query") << "phone"
                                            << "123?body=x"
                                            << "";
        QTest::newRow("phone without digits") << "phone"
                                              << "call me"
                                              << "";
        QTest::newRow("e-mail") << "email"
                                << "a.b+c@mail.example"
                                << "mailto:a.b+c@mail.example";
        // In a mailto: address the part after "?" sets header fields such as cc, so a value
        // containing one is refused.
        QTest::newRow("e-mail with a header") << "email"
                                              << "a@b.example?cc=x@y.example"
                                              << "";
        // A comma separates recipients in mailto:, and a lead's e-mail may name only one.
        QTest::newRow("two addresses") << "email"
                                       << "a@b.example,c@d.example"
                                       << "";
        QTest::newRow("no domain") << "email"
                                   << "someone@localhost"
                                   << "";
        // The blank in the path is encoded and the value accepted; the rows below are refused for
        // their scheme.
        QTest::newRow("web page") << "web"
                                  << "https://shop.example/a b"
                                  << "https://shop.example/a%20b";
        QTest::newRow("file") << "web"
                              << "file:///etc/passwd"
                              << "";
        QTest::newRow("script") << "web"
                                << "javascript:alert(1)"
                                << "";
        QTest::newRow("mailto as a page") << "web"
                                          << "mailto:a@b.example"
                                          << "";
    }

    void linksOfLeadValues() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, link);
        // Any kind other than "phone" or "email" goes to webLink, so a misspelt kind in the table
        // would be checked as a web page.
        const QString made = kind == "phone"   ? LeadListModel::phoneLink(value)
                             : kind == "email" ? LeadListModel::emailLink(value)
                                               : LeadListModel::webLink(value);
        QCOMPARE(made, link);
    }
};

QTEST_MAIN(TstLeadList)
#include "tst_lead_list.moc"
