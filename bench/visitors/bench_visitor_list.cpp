// The visitors section of a large account, 5,000 visitors on the sites, offscreen: what one
// tick of the section's clock costs (the time-on-site cells rebound and the frame drawn), how
// many of those cells exist (only the rows on screen have one), what a visitor event costs from
// the store to the row, and the memory the section takes for its visitors.
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

#include "core/infrastructure/firebase/service/DbService.h"
#include "domains/app/models/AppData.h"
#include "screens_desktop/visitor/online/DVisitorListController.h"
#include "support/FakeAppSession.h"
#include "support/PageView.h"
#include "support/VirtualTime.h"

namespace {

const QString kMe = QStringLiteral("op-me");
constexpr qint64 kWidget = 7;
constexpr qint64 kNow = 1'700'000'000'000;
constexpr int kVisitors = 5'000;

// Resident memory in bytes.
double residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

fire::Visitor siteVisitor(int i, int hits = 3) {
    fire::Visitor::Data data;
    data.apiVisitId = 100'000 + i;
    data.apiVisitorId = i;
    data.chatWidgetId = kWidget;
    data.createdAt = kNow - i * 7'000;
    data.currentUrl = QStringLiteral("https://shop.example/catalog/item-%1").arg(i);
    data.hits = hits;
    data.ip = QStringLiteral("203.0.113.%1").arg(i % 250);
    data.location = QStringLiteral("Moscow, Russia");
    data.name = QStringLiteral("Guest %1").arg(i);
    data.online = true;
    data.said = i % 3 == 0;
    return fire::Visitor(std::move(data));
}

api::ChatWidget widget() {
    api::ChatWidget::Data data;
    data.id = kWidget;
    data.site = QStringLiteral("shop.example");
    data.name = QStringLiteral("Shop");
    data.isEnabled = 1;
    data.onlineVisitorsEnabled = 1;
    return api::ChatWidget(std::move(data));
}

struct LargeSection {
    LargeSection() {
        session.signIn(kMe);
        db = std::make_unique<DbService>(session, time);
        DbService::UserKeyMap serving;
        serving.insert(kMe, true);
        db->createUserKey(kWidget, serving);
        for (int i = 1; i <= kVisitors; ++i) db->createVisitor(siteVisitor(i));
        QCoreApplication::processEvents();
        const double before = residentBytes();
        DVisitorListController::Dependencies dependencies;
        dependencies.store = db.get();
        dependencies.session = &session;
        dependencies.time = &time;
        dependencies.clientWidgets = {widget()};
        controller = std::make_unique<DVisitorListController>(std::move(dependencies));
        controller->onInit();
        controller->setSectionShown(true);
        QCoreApplication::processEvents();
        sectionBytes = residentBytes() - before;
    }
    void show() {
        loadPage(view, QStringLiteral("DVisitorListPage"),
                 {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}},
                 {1440, 900});
        view.show();
        view.grabWindow();
    }
    // The time-on-site cells that exist, found through the visual tree.
    int timeCells() const {
        int count = 0;
        QList<QQuickItem*> items{view.rootObject()};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeLast();
            count += item->objectName() == QLatin1String("timeOnSite");
            items += item->childItems();
        }
        return count;
    }

    FakeAppSession session;
    VirtualTime time{kNow};
    std::unique_ptr<DbService> db;
    std::unique_ptr<DVisitorListController> controller;
    QQuickView view;
    double sectionBytes = 0;
};

// One second passes: the clock moves and the visible cells show the new time; `draw` also
// renders the frame.
void BM_TickWithFiveThousandVisitors(benchmark::State& state) {
    LargeSection section;
    section.show();
    if (!section.view.rootObject()) {
        state.SkipWithError("the visitors page did not load");
        return;
    }
    const bool draw = state.range(0) != 0;
    for (auto _ : state) {
        section.time.advance(1'000);
        if (draw)
            section.view.grabWindow();
    }
    state.counters["time_cells"] = section.timeCells();
    state.counters["rows"] = section.controller->visitorsModel()->rowCount();
    state.counters["section_MB"] = section.sectionBytes / 1e6;
}
BENCHMARK(BM_TickWithFiveThousandVisitors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A visitor's update, from the store until its row has it (only that visitor's entry, the
// counters and its one row change).
void BM_VisitorUpdated(benchmark::State& state) {
    LargeSection section;
    int hits = 3;
    for (auto _ : state) {
        section.db->updateVisitorData(siteVisitor(kVisitors / 2, ++hits));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_VisitorUpdated)->Unit(benchmark::kMicrosecond);

}  // namespace
