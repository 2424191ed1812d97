/*
 * Drives DVisitorListController and its row model over a live store, without a window, and checks
 * which visitors the operator sees, how they are counted and how the rows change. A test fills the
 * store, starts the controller through Section, changes the store or a filter, and calls deliver()
 * before it reads the results of a store change. Three views are compared: the store, which keeps
 * every visitor, the controller's visitorKeys() and counters, and the model's rows, which may lag
 * while the section is hidden. Two tests use random sequences with fixed seeds against a plain
 * reference, and others cover the time-on-site text, its clock, the page address rule and starting
 * a chat over a fake HTTP server.
 */
#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

#include "chat_list/ChatListFixtures.h"
#include "core/http/ApiProvider.h"
#include "core/language/LocaleKeys.h"
#include "core/language/Localization.h"
#include "screens_desktop/visitor/online/DVisitorListController.h"
#include "screens_desktop/visitor/online/TimeOnSite.h"
#include "support/FakeHttpServer.h"
#include "support/FeedbackLog.h"

using namespace listfixtures;

namespace {

// Widgets of the client set-up: 7 served by me (from the live store fixture), 8 served by a
// colleague only, 9 served by me without the online-visitor view, 10 served by me but off.
constexpr qint64 kColleagues = 8;
constexpr qint64 kNoOnlineView = 9;
constexpr qint64 kDisabled = 10;

// The flags are integers, not booleans, so a test can pass values such as 2 or 5. With the
// defaults both are on, and only who serves the widget is left to decide whether its visitors are
// listed.
api::ChatWidget widget(qint64 id, qint64 enabled = 1, qint64 onlineView = 1) {
    api::ChatWidget::Data data;
    data.id = id;
    data.name = QStringLiteral("Widget %1").arg(id);
    data.site = QStringLiteral("site%1.example").arg(id);
    data.isEnabled = enabled;
    data.onlineVisitorsEnabled = onlineView;
    return api::ChatWidget(std::move(data));
}

// The fields of a visitor that these tests vary, meant for designated initialisers: {.id = 2} is a
// visitor of kWidget who has not talked and has no chat.
struct Shape {
    qint64 id;
    qint64 widgetId = kWidget;
    bool said = false;
    QString name = {};
    QString chatKey = {};
};

// Starts from a copy of the shared fixture visitor, so fields outside Shape keep the fixture's
// values. An empty name becomes "v" plus the id, for example "v3"; a visitor without a name
// therefore has to be built from the data directly.
fire::Visitor siteVisitor(const Shape& shape) {
    fire::Visitor::Data data = fixtures::visitor(shape.id).data();
    data.chatWidgetId = shape.widgetId;
    data.said = shape.said;
    data.name = shape.name.isEmpty() ? QStringLiteral("v%1").arg(shape.id) : shape.name;
    data.chatKey = shape.chatKey;
    return fire::Visitor(std::move(data));
}

// The visitors section over a live store, its rows checked by the model tester.
struct Section : LiveStore {
    // The store keys and the client's widget list are separate inputs: the keys say who serves a
    // widget, the list carries its flags. A test that passes its own widgets must also create the
    // user key for each one it adds, as kTried and kOther do.
    explicit Section(QList<api::ChatWidget> widgets = {widget(kWidget), widget(kColleagues),
                                                       widget(kNoOnlineView, 1, 0),
                                                       widget(kDisabled, 0, 1)}) {
        db->createUserKey(kColleagues, serving({kColleague}));
        db->createUserKey(kNoOnlineView, serving({kMe}));
        db->createUserKey(kDisabled, serving({kMe}));
        DVisitorListController::Dependencies dependencies;
        dependencies.store = db.get();
        dependencies.session = &session;
        dependencies.time = &time;
        dependencies.clientWidgets = std::move(widgets);
        // Records the key instead of opening anything, so a test can compare the chats asked for.
        dependencies.openChat = [this](const QString& key) {
            opened << key;
        };
        dependencies.feedback = &feedback;
        controller = std::make_unique<DVisitorListController>(std::move(dependencies));
        // The tester checks the model's signals and indexes on every change and reports a breach
        // as a test failure. It is a child of the controller, so it lives as long as the
        // controller does.
        new QAbstractItemModelTester(controller->visitorsModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     controller.get());
    }
    // The shown state is set before the first delivery, so init(false) gives a section that is
    // hidden from the start. Starting visitors should be in the store before this call.
    void init(bool shown = true) {
        controller->onInit();
        controller->setSectionShown(shown);
        deliver();
    }
    QStringList rows() const { return controller->visitorsModel()->keys(); }
    // All, talked and not talked in one string, so that one comparison covers the three: "13/5/8"
    // is 13 visitors, 5 of whom have talked.
    QString counters() const {
        return QStringLiteral("%1/%2/%3")
            .arg(controller->allCount())
            .arg(controller->chatSaidCount())
            .arg(controller->newCount());
    }
    QVariant role(int row, VisitorListModel::Role role) const {
        auto* model = controller->visitorsModel();
        return model->data(model->index(row), role);
    }

    // The log and the list of opened chats are declared before the controller that refers to them.
    // Members are destroyed in reverse order, so the controller goes first and never outlives
    // either.
    FeedbackLog feedback;
    QStringList opened;
    std::unique_ptr<DVisitorListController> controller;
};

}  // namespace

// Qt Test runs the private slots in order of declaration and pairs each name_data() with the test
// of that name. The class has no fields: each test builds what it needs, and only the installed
// language carries over.
class TstVisitorListController : public QObject {
    Q_OBJECT

private slots:
    // The language is fixed because some expected texts are written out in English, such as
    // "Please try again later". It also has to be installed before the data functions read
    // LocaleKeys.
    void initTestCase() { Localization::install(QLocale("en_US")); }

    void allowedWidgets_data() {
        QTest::addColumn<qint64>("enabled");
        QTest::addColumn<qint64>("onlineView");
        QTest::addColumn<bool>("servedByMe");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("enabled, online view, served") << 1ll << 1ll << true << true;
        QTest::newRow("any non-zero counts as on") << 2ll << 5ll << true << true;
        QTest::newRow("disabled") << 0ll << 1ll << true << false;
        QTest::newRow("online view off") << 1ll << 0ll << true << false;
        QTest::newRow("served by a colleague only") << 1ll << 1ll << false << false;
    }

    // Visitor 1 belongs to the tried widget and visitor 2 to the ordinary one, so a refused widget
    // must leave exactly "2" listed. This shows that the rule hides only its own visitors and does
    // not empty the list.
    void allowedWidgets() {
        QFETCH(qint64, enabled);
        QFETCH(qint64, onlineView);
        QFETCH(bool, servedByMe);
        QFETCH(bool, allowed);
        constexpr qint64 kTried = 21;
        Section s({widget(kWidget), widget(kTried, enabled, onlineView)});
        s.db->createUserKey(kTried, serving({servedByMe ? kMe : kColleague}));
        s.db->createVisitor(siteVisitor({.id = 1, .widgetId = kTried}));
        s.db->createVisitor(siteVisitor({.id = 2}));
        s.init();
        QCOMPARE(s.controller->allowedWidgets().contains(kTried), allowed);
        QCOMPARE(s.rows(), allowed ? (QStringList{"1", "2"}) : QStringList{"2"});
        QCOMPARE(s.controller->allowedWidgetList().size(), allowed ? 2 : 1);
        // The store still holds and counts every visitor.
        QCOMPARE(s.db->visitors().size(), 2);

        // A later arrival follows the same rule.
        s.db->createVisitor(siteVisitor({.id = 3, .widgetId = kTried}));
        s.deliver();
        QCOMPARE(s.controller->visitorKeys().contains("3"), allowed);
    }

    // Visitors 3, 6, 9 and 10 of the first widget have talked, and 12 of the second. Both widgets
    // together give 13/5/8, the first alone 10/4/6. The show type narrows the rows but must leave
    // these numbers alone.
    void countersFollowTheWidgetFilterOnly() {
        constexpr qint64 kOther = 30;
        Section two({widget(kWidget), widget(kOther)});
        two.db->createUserKey(kOther, serving({kMe}));
        // Ten visitors of widget 7, four of whom have talked; three of widget 30, one talked.
        for (int i = 1; i <= 10; ++i)
            two.db->createVisitor(siteVisitor({.id = i, .said = i % 3 == 0 || i == 10}));
        for (int i = 11; i <= 13; ++i)
            two.db->createVisitor(siteVisitor({.id = i, .widgetId = kOther, .said = i == 12}));
        two.init();
        QCOMPARE(two.counters(), QStringLiteral("13/5/8"));
        QCOMPARE(two.rows().size(), 13);

        // The id goes in as a double and must come back as one, although widget ids are qint64
        // elsewhere.
        two.controller->selectedWidgetUpdated(double(kWidget));
        QCOMPARE(two.counters(), QStringLiteral("10/4/6"));
        QCOMPARE(two.controller->selectedWidgetIdValue(), QVariant(double(kWidget)));
        two.controller->selectedShowTypeUpdated("created");
        QCOMPARE(two.counters(), QStringLiteral("10/4/6"));
        QCOMPARE(two.rows(), (QStringList{"3", "6", "9", "10"}));
        two.controller->selectedShowTypeUpdated("no_created");
        QCOMPARE(two.counters(), QStringLiteral("10/4/6"));
        QCOMPARE(two.rows(), (QStringList{"1", "2", "4", "5", "7", "8"}));
        // A null variant clears the widget filter only. "no_created" stays in force, so the rows
        // are the 8 visitors of both widgets who have not talked, while the counters return to all
        // 13.
        two.controller->selectedWidgetUpdated(QVariant());
        QCOMPARE(two.counters(), QStringLiteral("13/5/8"));
        QCOMPARE(two.rows(), (QStringList{"1", "2", "4", "5", "7", "8", "11", "13"}));
        QVERIFY(two.controller->selectedWidgetIdValue().isNull());
    }

    // Live events keep the list's order and touch only their own rows: an update stays in
    // place, a newcomer goes to the end, a leaver disappears; nothing resets the model.
    void eventsKeepTheOrderAndTouchTheirRowOnly() {
        Section s;
        for (int i = 1; i <= 3; ++i) s.db->createVisitor(siteVisitor({.id = i}));
        s.init();
        QCOMPARE(s.rows(), (QStringList{"1", "2", "3"}));
        // Attached after init(), so the signals of the first fill are not counted.
        ModelSignals rows(s.controller->visitorsModel());

        // The visitor also becomes one who has talked, so the counters move to 3/1/2 while the row
        // keeps its place.
        s.db->updateVisitorData(siteVisitor({.id = 2, .said = true, .name = "Ann"}));
        s.deliver();
        QCOMPARE(s.rows(), (QStringList{"1", "2", "3"}));
        QCOMPARE(rows.changed.size(), 1);
        QCOMPARE(rows.total(), 1);
        QCOMPARE(s.role(1, VisitorListModel::NameRole).toString(), QStringLiteral("Ann"));
        QCOMPARE(s.counters(), QStringLiteral("3/1/2"));

        rows.clear();
        // Two events in one delivery: the newcomer and the leaver must give one insertion and one
        // removal, not a rebuild.
        s.db->createVisitor(siteVisitor({.id = 4}));
        s.db->removeVisitor("1");
        s.deliver();
        QCOMPARE(s.rows(), (QStringList{"2", "3", "4"}));
        QCOMPARE(rows.inserted.size(), 1);
        QCOMPARE(rows.removed.size(), 1);
        QCOMPARE(rows.total(), 2);

        // Visitors of widgets the operator may not see, and leavers never listed, change
        // nothing.
        rows.clear();
        s.db->createVisitor(siteVisitor({.id = 5, .widgetId = kColleagues}));
        // Visitor 6 was never created, so this is an update for an unknown visitor; since its
        // widget is not allowed, it must not add a row.
        s.db->updateVisitorData(siteVisitor({.id = 6, .widgetId = kNoOnlineView}));
        s.db->removeVisitor("5");
        s.deliver();
        QCOMPARE(rows.total(), 0);
        QCOMPARE(s.counters(), QStringLiteral("3/1/2"));
    }

    // While another section is on screen the counters follow but no row is touched; showing
    // the section brings the rows up to date in one merge.
    void aHiddenSectionDoesNoRowWork() {
        Section s;
        for (int i = 1; i <= 3; ++i) s.db->createVisitor(siteVisitor({.id = i}));
        s.init();
        // Hiding the section must also stop the clock, not only the row updates.
        s.controller->setSectionShown(false);
        QVERIFY(!s.controller->clock()->running());
        ModelSignals rows(s.controller->visitorsModel());
        s.db->createVisitor(siteVisitor({.id = 4, .said = true}));
        s.db->updateVisitorData(siteVisitor({.id = 2, .name = "Bo"}));
        s.db->removeVisitor("1");
        // From here the controller's keys are ahead of the model: visitorKeys() gives 2, 3, 4
        // while the model has emitted nothing since it was hidden.
        s.deliver();
        QCOMPARE(rows.total(), 0);
        QCOMPARE(s.counters(), QStringLiteral("3/1/2"));
        QCOMPARE(s.controller->visitorKeys(), (QStringList{"2", "3", "4"}));

        // The rows are compared without another deliver(), so the merge has to be finished when
        // this call returns.
        s.controller->setSectionShown(true);
        QCOMPARE(s.rows(), (QStringList{"2", "3", "4"}));
        QCOMPARE(rows.reset.size(), 0);
        QCOMPARE(s.role(0, VisitorListModel::NameRole).toString(), QStringLiteral("Bo"));
    }

    // Visitor 1 has a chat with a last message and gets a card; visitor 2's chat has none and gets
    // no card. Visitor 2 is created before its chat, so the list must not depend on which arrives
    // first.
    void lastMessageCardFollowsTheChat() {
        Section s;
        s.db->createChat(mine("chat-1", 0, 10));
        s.db->createVisitor(siteVisitor({.id = 1, .said = true, .chatKey = "chat-1"}));
        s.db->createVisitor(siteVisitor({.id = 2, .chatKey = "chat-2"}));
        s.db->createChat(withLast(mine("chat-2", 0, 0), std::nullopt));
        s.init();
        QVERIFY(s.role(0, VisitorListModel::HasLastMessageRole).toBool());
        QCOMPARE(s.role(0, VisitorListModel::LastTextRole).toString(), QStringLiteral("hello"));
        QCOMPARE(s.role(0, VisitorListModel::LastSenderRole).toString(),
                 QStringLiteral("visitor-1 name"));
        QVERIFY(!s.role(1, VisitorListModel::HasLastMessageRole).toBool());

        ModelSignals rows(s.controller->visitorsModel());
        // The message has an empty text, so the card must take its words from the message type.
        // The sender is an operator, so the name gets the localised operator prefix, which
        // visitor-1's name did not have.
        s.db->updateChatData(withLast(mine("chat-1", 0, 0), Last{.sender = kMe,
                                                                 .type = MessageType::joined,
                                                                 .text = "",
                                                                 .status = MessageStatus::read}));
        // A chat whose visitor had no card gets none until the list is rebuilt.
        s.db->updateChatData(mine("chat-2", 0, 0));
        s.deliver();
        QCOMPARE(rows.changed.size(), 1);
        QCOMPARE(rows.total(), 1);
        QCOMPARE(s.role(0, VisitorListModel::LastTextRole).toString(), LocaleKeys::joinedToChat());
        QCOMPARE(s.role(0, VisitorListModel::LastSenderRole).toString(),
                 LocaleKeys::operator_() + QStringLiteral(" op-me name"));
        QVERIFY(s.role(0, VisitorListModel::LastReadRole).toBool());
        QVERIFY(!s.role(1, VisitorListModel::HasLastMessageRole).toBool());
        // "all" filters nobody out, but choosing a show type rebuilds the list, and that is when
        // visitor 2 gets the card for the message that came earlier.
        s.controller->selectedShowTypeUpdated("all");
        QVERIFY(s.role(1, VisitorListModel::HasLastMessageRole).toBool());
    }

    void rowTexts() {
        Section s;
        // Edits the data directly because Shape has no fields for hits, phone, invitation or
        // parameters. Visitor 2 stays plain for contrast.
        fire::Visitor::Data data = siteVisitor({.id = 1, .said = true}).data();
        data.chatCreated = true;
        data.hits = 3;
        data.autoInvite = true;
        data.phone = QStringLiteral("+79991234567");
        data.params =
            QList<fire::VisitorParam>{fire::VisitorParam(fire::VisitorParam::Data{"plan", "pro"})};
        s.db->createVisitor(fire::Visitor(data));
        s.db->createVisitor(siteVisitor({.id = 2}));
        s.init();
        QCOMPARE(s.role(0, VisitorListModel::TalkTextRole).toString(), LocaleKeys::talking());
        QCOMPARE(s.role(1, VisitorListModel::TalkTextRole).toString(), LocaleKeys::notTalked());
        QCOMPARE(s.role(0, VisitorListModel::AutoInviteTextRole).toString(),
                 LocaleKeys::autoinvitation() + ": " + LocaleKeys::yes());
        // Only the number and the space are checked, as the word after them is left to the
        // language.
        QVERIFY(s.role(0, VisitorListModel::HitsTextRole).toString().startsWith("3 "));
        // The role must not give the stored digits unchanged; the exact form is left open here.
        QVERIFY(s.role(0, VisitorListModel::PhoneRole).toString() != data.phone);
        QCOMPARE(s.role(1, VisitorListModel::PhoneRole).toString(), QString());
        QCOMPARE(s.role(0, VisitorListModel::ParamsRole).toList().size(), 1);
    }

    void currentPageOpensOnlyOnTheWeb_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://shop.example/cart?id=1" << true;
        QTest::newRow("http, upper-case scheme") << "HTTP://shop.example/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mailto") << "mailto:a@b.example" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "steam://run/1" << false;
        // The scheme is right but the host is empty, so checking the scheme alone would not be
        // enough.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("empty") << "" << false;
    }

    void currentPageOpensOnlyOnTheWeb() {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(VisitorListModel::isOpenablePage(address), openable);
        // Opening is tried only for addresses that must be refused, so the test never starts a
        // browser.
        if (!openable) {
            Section s;
            QVERIFY(!s.controller->openCurrentPage(address));
        }
    }

    void timeOnSiteText_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("createdAt");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("text");
        const qint64 t = kNow;
        QTest::newRow("59 s") << true << t - 59'000 << t << "00:00:59";
        QTest::newRow("a partial second is dropped") << true << t - 1'999 << t << "00:00:01";
        // 86,399 s is 23 h 59 min 59 s, the longest time shown without a day count.
        QTest::newRow("just below a day") << true << t - 86'399'000 << t << "23:59:59";
        // 86,400 + 7,200 + 180 + 4 = 93,784 s: one day is split off and the remaining 7,384 s give
        // 02:03:04. The word for days depends on the count, days0 for 1 and days2 for 4 and 5.
        QTest::newRow("1 d 2 h 3 min 4 s")
            << true << t - (86'400 + 2 * 3'600 + 3 * 60 + 4) * 1000ll << t
            << QStringLiteral("1 %1 02:03:04").arg(LocaleKeys::days0());
        QTest::newRow("5 days") << true << t - 5 * 86'400'000ll << t
                                << QStringLiteral("5 %1 00:00:00").arg(LocaleKeys::days2());
        // 100 h is 4 × 24 h + 4 h, so the hours must never run past 23.
        QTest::newRow("100 hours of clock are days")
            << true << t - 100 * 3'600'000ll << t
            << QStringLiteral("4 %1 04:00:00").arg(LocaleKeys::days2());
        QTest::newRow("arrival in the future") << true << t + 5'000 << t << "00:00:00";
        // 90,000 s ahead is 25 h, more than a day. A negative difference must become zero before
        // days are split off, or a day count could appear.
        QTest::newRow("arrival far in the future") << true << t + 90'000'000ll << t << "00:00:00";
        // Without an arrival time the start is 0, so a present time of 61,000 ms reads as 1 min 1
        // s.
        QTest::newRow("no arrival counts from the epoch") << false << 0ll << 61'000ll << "00:01:01";
    }

    void timeOnSiteText() {
        QFETCH(bool, known);
        QFETCH(qint64, createdAt);
        QFETCH(qint64, now);
        QFETCH(QString, text);
        QCOMPARE(timeOnSite(known ? std::optional<qint64>(createdAt) : std::nullopt, now), text);
    }

    // One clock for all rows: it moves every second only while the section is shown and the
    // window is not minimised.
    void theClockTicksOnlyWhileSeen() {
        // Starts hidden, so the first 5 s must pass without a tick.
        Section s;
        s.init(false);
        SiteClock* clock = s.controller->clock();
        QSignalSpy ticks(clock, &SiteClock::nowChanged);
        s.time.advance(5'000);
        QCOMPARE(ticks.size(), 0);

        s.controller->setSectionShown(true);
        // Showing the section brings the clock to the present at once, without waiting for the
        // next tick.
        QCOMPARE(clock->nowMs(), kNow + 5'000);
        // Drops the signal from that catch-up, so that the next count holds just the 3 one-second
        // ticks.
        ticks.clear();
        s.time.advance(3'000);
        QCOMPARE(ticks.size(), 3);
        QCOMPARE(clock->nowMs(), kNow + 8'000);

        s.controller->setWindowMinimised(true);
        ticks.clear();
        s.time.advance(3'000);
        QCOMPARE(ticks.size(), 0);
        s.controller->setWindowMinimised(false);
        // 5 + 3 + 3 s have passed: the 3 s spent minimised gave no ticks but are not lost.
        QCOMPARE(clock->nowMs(), kNow + 11'000);

        s.controller->setSectionShown(false);
        ticks.clear();
        s.time.advance(3'000);
        QCOMPARE(ticks.size(), 0);
        // 14 s have passed in all, but the clock stopped at 11 s when the section was hidden, so
        // the text stays at 00:00:11.
        QCOMPARE(clock->timeOnSite(double(kNow), clock->now()), QStringLiteral("00:00:11"));
    }

    // The expected feedback tells the outcomes apart: a success without a key and a missing answer
    // leave only the loader's two entries, while an error status or an unreadable body adds an
    // error toast.
    void createChatOutcomes_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("feedback");
        const QStringList loaderOnly{"loader open", "loader closed"};
        // The two adjacent literals join into one string, so this list has three entries, not
        // four.
        const QStringList failed{"loader open", "loader closed",
                                 "error: Error | "
                                 "Please try again later"};
        QTest::newRow("chat key: the chat opens")
            << 200 << QByteArray(R"({"key":"chat-9"})") << QStringList{"chat-9"} << loaderOnly;
        QTest::newRow("success without a key")
            << 200 << QByteArray("{}") << QStringList() << loaderOnly;
        QTest::newRow("error answer") << 500 << QByteArray("{}") << QStringList() << failed;
        // The key is a number where a string is expected, so a 200 answer still counts as a
        // failure.
        QTest::newRow("unreadable answer")
            << 200 << QByteArray(R"({"key":5})") << QStringList() << failed;
        QTest::newRow("no answer") << 0 << QByteArray("{}") << QStringList() << loaderOnly;
    }

    void createChatOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, feedback);
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The body is parsed for every row, even for status 0 where nobody asks for it, so each
        // row needs valid JSON.
        server.on("POST", "/api/chat/client/visitor/talk",
                  ScriptedAnswer::json(status, nlohmann::ordered_json::parse(body.constData())));
        // For status 0 the address is one that refuses connections, so the request never reaches
        // the listening server.
        ApiProvider api(status == 0 ? FakeHttpServer::refusingUrl() : server.baseUrl());
        Section s;
        DVisitorListController::Dependencies dependencies;
        dependencies.store = s.db.get();
        dependencies.session = &s.session;
        dependencies.time = &s.time;
        dependencies.openChat = [&s](const QString& key) {
            s.opened << key;
        };
        dependencies.feedback = &s.feedback;
        dependencies.api = &api;
        // A second controller is built because the one in Section has no api. It shares Section's
        // store, session, time, feedback and list of opened chats.
        DVisitorListController controller(std::move(dependencies));
        controller.onInit();
        QStringList requests;
        connect(&server, &FakeHttpServer::requestReceived, this,
                [&requests](const RecordedRequest& r) {
                    requests << QString::fromStdString(r.json().dump());
                });
        controller.createChat(17);
        // The answer arrives through the event loop. The number of open loaders back at 0 marks
        // the end of the request, so the log is read only after it.
        QTRY_COMPARE_WITH_TIMEOUT(s.feedback.openLoaders, 0, 10000);
        QCOMPARE(s.feedback.take(), feedback);
        QCOMPARE(s.opened, opened);
        // A refused connection leaves nothing recorded, so the request body, with the visitor id
        // as a number, is checked only when the server answered.
        if (status != 0)
            QCOMPARE(requests, QStringList{R"({"visitor":17})"});
    }

    // Live events applied one by one against a plain reference worked out from the store:
    // random visitors coming, changing (talked, chat, name) and going, between random filter
    // changes and the section hidden and shown, end with the same counters, the same shown
    // visitors in the same order and rows that show them, never through a reset or a move.
    void eventsMatchAFullPass() {
        constexpr qint64 kOther = 30;
        // The colleagues' widget is in the client's list but is not served by me, so a third of
        // the ids must never be listed.
        Section s({widget(kWidget), widget(kOther), widget(kColleagues)});
        s.db->createUserKey(kOther, serving({kMe}));
        s.db->createChat(mine("chat-1", 0, 10));
        s.db->createChat(withLast(mine("chat-2", 0, 0), std::nullopt));
        // A fixed seed gives the same sequence on each run, so a failing step can be repeated.
        QRandomGenerator random(17);
        const qint64 widgets[] = {kWidget, kOther, kColleagues};
        const QString chats[] = {QString(), QStringLiteral("chat-1"), QStringLiteral("chat-2")};
        // The widget follows from the id (3 → kWidget, 4 → kOther, 5 → kColleagues), so a visitor
        // never changes widget; talked, name and chat are drawn anew each time.
        const auto randomVisitor = [&](int id) {
            return siteVisitor({.id = id,
                                .widgetId = widgets[id % 3],
                                .said = random.bounded(2) == 1,
                                .name = QStringLiteral("n%1").arg(random.bounded(1000)),
                                .chatKey = chats[random.bounded(3)]});
        };
        for (int id = 1; id <= 8; ++id) s.db->createVisitor(randomVisitor(id));
        s.init();
        ModelSignals rows(s.controller->visitorsModel());

        for (int step = 0; step < 400; ++step) {
            const int action = random.bounded(10);
            // Ids run from 1 to 14 but only 1 to 8 exist at the start, so the steps also bring
            // newcomers and remove visitors who are not there.
            const int id = 1 + random.bounded(14);
            // Of ten equally likely actions, six create or update a visitor, two remove one, one
            // changes a filter and one hides or shows the section.
            if (action < 6) {
                if (s.db->visitors().contains(QString::number(id)))
                    s.db->updateVisitorData(randomVisitor(id));
                else
                    s.db->createVisitor(randomVisitor(id));
            } else if (action < 8) {
                s.db->removeVisitor(QString::number(id));
            } else if (action == 8) {
                // 0 clears the widget filter, 1 and 2 choose kWidget and kOther, and 3 draws a
                // show type instead. The colleagues' widget is never chosen.
                const int choice = random.bounded(4);
                if (choice < 3)
                    s.controller->selectedWidgetUpdated(
                        choice == 0 ? QVariant() : QVariant(double(widgets[choice - 1])));
                else
                    s.controller->selectedShowTypeUpdated(
                        QStringList{"all", "created", "no_created"}[random.bounded(3)]);
            } else {
                s.controller->setSectionShown(!s.controller->sectionShown());
            }
            s.deliver();

            const std::optional<qint64> chosen = s.controller->selectedWidgetId();
            const QString kind = s.controller->showType();
            int all = 0, said = 0;
            QStringList shown;
            // The order in which the store walks its visitors is the expected order of the list.
            for (const auto& [key, visitor] : s.db->visitors()) {
                if (visitor.chatWidgetId() != kWidget && visitor.chatWidgetId() != kOther)
                    continue;
                if (chosen && *chosen != visitor.chatWidgetId())
                    continue;
                // Counted after the widget filter and before the show type, since the counters
                // ignore the latter.
                ++all;
                said += visitor.said();
                if ((kind == "created" && !visitor.said()) ||
                    (kind == "no_created" && visitor.said()))
                    continue;
                shown << key;
            }
            const QString where =
                QStringLiteral("step %1 action %2 id %3: %4 vs %5")
                    .arg(step)
                    .arg(action)
                    .arg(id)
                    .arg(s.controller->visitorKeys().join(u','), shown.join(u','));
            // The keys and counters must be right after every step, even while the section is
            // hidden.
            QVERIFY2(s.controller->visitorKeys() == shown, qPrintable(where));
            QVERIFY2(s.counters() == QStringLiteral("%1/%2/%3").arg(all).arg(said).arg(all - said),
                     qPrintable(where));
            // The rows may be out of date while hidden. They are compared again at the first step
            // that ends with the section shown.
            if (!s.controller->sectionShown())
                continue;
            QVERIFY2(s.rows() == shown, qPrintable(where));
            for (int row = 0; row < shown.size(); ++row) {
                // The key was read from this same store a moment ago, so the visitor is found.
                const fire::Visitor* stored = s.db->visitors().find(shown.at(row));
                QVERIFY2(s.controller->visitorsModel()->rows().at(row).visitor == *stored,
                         qPrintable(where));
                // Only chat-1 has a last message, and no step changes a chat, so a card must
                // appear exactly for visitors of chat-1.
                QVERIFY2(s.role(row, VisitorListModel::HasLastMessageRole).toBool() ==
                             (stored->chatKey() == u"chat-1"),
                         qPrintable(where));
            }
        }
        QCOMPARE(rows.reset.size(), 0);
        QCOMPARE(rows.moved.size(), 0);
    }

    // The keyed merge against a plain reference: random old and new lists in random orders
    // end as the new list, through inserts, removals and changes only.
    void mergeMatchesTheTarget() {
        // init() is not called: the model is driven directly through sync(), without the
        // controller filling it.
        Section s;
        VisitorListModel* model = s.controller->visitorsModel();
        QRandomGenerator random(20);
        ModelSignals rows(model);
        // The model is not emptied between rounds, so the target of one round is the old list of
        // the next.
        for (int round = 0; round < 200; ++round) {
            QList<VisitorListModel::Row> target;
            // Each id is in with a chance of one half. A visitor kept from the last round may
            // differ in whether they talked, which has to come through as a change of the row.
            for (int id = 1; id <= 12; ++id)
                if (random.bounded(2))
                    target.append({QString::number(id),
                                   siteVisitor({.id = id, .said = random.bounded(3) == 0}),
                                   std::nullopt});
            // In about a quarter of the rounds the first and last rows trade places, so rows that
            // stay can change their order. As moves are not allowed, such a row has to be removed
            // and inserted again.
            if (random.bounded(4) == 0 && target.size() > 1)
                std::swap(target[0], target[target.size() - 1]);
            model->sync(target);
            QCOMPARE(model->rows().size(), target.size());
            for (int i = 0; i < target.size(); ++i) {
                QCOMPARE(model->rows().at(i).key, target.at(i).key);
                QCOMPARE(model->rows().at(i).visitor, target.at(i).visitor);
            }
        }
        QCOMPARE(rows.reset.size(), 0);
        QCOMPARE(rows.moved.size(), 0);
    }
};

// Runs under QCoreApplication, so no display is needed: the model and the controller are tested
// without any window.
QTEST_GUILESS_MAIN(TstVisitorListController)
#include "tst_visitor_list_controller.moc"
