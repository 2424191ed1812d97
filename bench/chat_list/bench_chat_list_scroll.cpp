// Scrolling the chat table through 10,000 chats, offscreen: the time of each frame while the
// list moves one screen at a time from top to bottom (layout and rendering included), and how
// many row delegates exist at the end (rows are reused, so it stays near one screenful).
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

#include "core/infrastructure/firebase/service/DbService.h"
#include "domains/app/models/AppData.h"
#include "screens_desktop/chat/list/DChatListController.h"
#include "support/FakeAppSession.h"
#include "support/PageView.h"
#include "support/VirtualTime.h"

namespace {

const QString kMe = QStringLiteral("op-me");
constexpr qint64 kWidget = 7;
constexpr qint64 kNow = 1'700'000'000'000;
constexpr int kChats = 10'000;

// The constructor takes the data to the screen in order: it fills the store, makes the controller
// over it, then loads the page that binds to that controller. Everything is built before the timed
// loop starts, so the cost of 10,000 chats and visitors is not in the frame times.
struct ScrolledTable {
    ScrolledTable() {
        session.signIn(kMe);
        db = std::make_unique<DbService>(session, time);
        DbService::UserKeyMap serving;
        serving.insert(kMe, true);
        db->createUserKey(kWidget, serving);
        for (int i = 0; i < kChats; ++i) {
            const QString visitor = QStringLiteral("visitor-%1").arg(i);
            fire::User::Data v;
            v.key = visitor;
            v.role = UserRole::visitor;
            v.online = i % 3 == 0;
            v.name = QStringLiteral("Visitor %1").arg(i);
            db->createUser(fire::User(std::move(v)));
            fire::FireChat::Data c;
            c.key = QStringLiteral("chat-%1").arg(i);
            c.apiId = i;
            c.widgetId = kWidget;
            c.visitor = visitor;
            c.operators = QStringList{kMe};
            c.unreadCount = i % 7 == 0 ? 2 : 0;
            c.messagesCount = 4;
            // Each chat is created a minute before the previous one and its last message is a
            // second older, so no two chats share a time and chat-0 is the newest. Chat 60 was
            // created an hour before kNow and last written to a minute before it.
            c.createdAt = kNow - i * 60'000;
            fire::LastMessage::Data last;
            last.sender = visitor;
            last.sentAt = kNow - i * 1000;
            last.text =
                QStringLiteral("Hello, is anybody there? I would like to ask about the delivery.");
            c.lastMessage = fire::LastMessage(std::move(last));
            db->createChat(fire::FireChat(std::move(c)));
        }
        // Events queued while the store was filled are handled here, before the controller exists.
        // The second call, after onInit(), handles what was queued since, so that none of it is
        // left for the first measured frame.
        QCoreApplication::processEvents();
        controller = std::make_unique<DChatListController>(db.get(), session, time, nullptr);
        controller->onInit();
        QCoreApplication::processEvents();

        loadPage(view, QStringLiteral("ChatTable"),
                 {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}},
                 {1200, 800});
        view.show();
        // Stays null when the page has no item of this name. The benchmark checks it before any
        // use, and delegates() relies on that check.
        rows = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("chatRows"));
    }

    // Counts the list's row items that exist now, visible or not. The name prefix leaves out other
    // children of the content item; each comparison adds 0 or 1.
    int delegates() const {
        int count = 0;
        for (QQuickItem* child : rows->property("contentItem").value<QQuickItem*>()->childItems())
            count += child->objectName().startsWith(QLatin1String("chatRow_"));
        return count;
    }

    // Members are destroyed from the last to the first: the view goes before the controller its
    // page is bound to, and the controller before the store it holds a plain pointer to. Keep this
    // order when adding members.
    FakeAppSession session;
    VirtualTime time{kNow};
    std::unique_ptr<DbService> db;
    std::unique_ptr<DChatListController> controller;
    QQuickView view;
    QQuickItem* rows = nullptr;
};

void BM_ScrollTenThousandChats(benchmark::State& state) {
    ScrolledTable table;
    if (!table.rows) {
        state.SkipWithError("the chat table did not load");
        return;
    }
    const qreal page = table.rows->height();
    qint64 frames = 0;
    for (auto _ : state) {
        qreal y = 0;
        table.rows->setProperty("contentY", 0);
        // The contentY at which the last screen of rows fills the view. With rows 800 high in all
        // and a page of 200 it is 600.
        const qreal end = table.rows->property("contentHeight").toReal() - page;
        for (; y < end; y += page) {
            table.rows->setProperty("contentY", y);
            // Setting contentY draws nothing by itself; grabbing the window forces the layout and
            // the rendering of this position to finish inside the measured time.
            table.view.grabWindow();
            ++frames;
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    // An inverted rate is the measured time divided by the frames, in seconds: 500 frames in 2 s
    // give 0.004, which the console prints with a unit prefix.
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["delegates"] = table.delegates();
}
BENCHMARK(BM_ScrollTenThousandChats)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
