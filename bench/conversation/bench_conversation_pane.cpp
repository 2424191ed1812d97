// The conversation pane, offscreen: opening a chat of 2,000 messages until its first frame
// (controller, loaded messages, the page built and rendered at the newest message), and one
// live message until the frame that shows it.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "domains/app/models/AppData.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "support/FakeAppSession.h"
#include "support/PageView.h"
#include "support/RecordingDbService.h"
#include "support/RecordingFeedback.h"
#include "support/VirtualTime.h"

namespace {

const QString kMe = QStringLiteral("op-me");
const QString kVisitor = QStringLiteral("visitor-1");
const QString kChat = QStringLiteral("chat-1");
constexpr qint64 kNow = 1'700'000'000'000;
constexpr int kMessages = 2000;

// The index is padded to six digits, so keys sort as text in the order of the messages (m000009
// before m000010). Senders alternate in runs of three: 0 to 2 are the visitor's, 3 to 5 the
// operator's.
fire::Message message(int index, qint64 sentAt) {
    fire::Message::Data data;
    data.key = QStringLiteral("m%1").arg(index, 6, 10, QChar(u'0'));
    data.sender = (index / 3) % 2 ? kMe : kVisitor;
    data.sentAt = sentAt;
    data.status = MessageStatus::read;
    data.text =
        QStringLiteral("Hello, how can I help you today? See example.com for the details 😊");
    return fire::Message(std::move(data));
}

// The constructor only prepares the data; open() makes the controller and the view. This split
// lets a benchmark leave the preparation out of its time. Call open() once, before list() or any
// use of the view.
struct Pane {
    Pane() {
        session.signIn(kMe);
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        for (const auto& [key, role] :
             {std::pair{kMe, UserRole::operator_}, std::pair{kVisitor, UserRole::visitor}}) {
            fire::User::Data u;
            u.key = key;
            u.role = role;
            u.online = true;
            u.name = key;
            store.seedUser(fire::User(std::move(u)));
        }
        fire::FireChat::Data c;
        c.key = kChat;
        c.apiId = 1;
        c.widgetId = 7;
        c.visitor = kVisitor;
        c.operators = QStringList{kMe};
        // Three days back is 72 hours, earlier than the first message, which is 2,000 times 90 s,
        // or 50 hours, before kNow.
        c.createdAt = kNow - 3 * 24 * 3600 * 1000LL;
        store.seedChat(fire::FireChat(std::move(c)));
        OrderedMap<QString, fire::Message> messages;
        for (int i = 0; i < kMessages; ++i) {
            // The last loaded message is 90 s before kNow, so live messages, which start at kNow,
            // come after the whole history.
            const fire::Message m = message(i, kNow - qint64(kMessages - i) * 90'000);
            messages.insert(*m.key(), m);
        }
        store.messageAnswers[kChat] = messages;
    }
    // A destructor's body runs before the members are destroyed, so whatever the process-wide
    // registry lets go of here can still reach the store, the session and the settings. It also
    // leaves the registry empty for the next Pane.
    ~Pane() { Registry::instance().clear(); }

    // Opens the chat and returns once its first frame has been rendered.
    void open() {
        controller = DChatShowController::forChat(
            kChat, false,
            {[] { return kChat; },
             [] {
             }},
            {&store, &session, &lifeCycle, &feedback, nullptr, &time}, &settings);
        // Keeps the QML engine from ever deleting the controller as garbage once the page has
        // received it.
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
        while (controller->loading()) QCoreApplication::processEvents();
        // The view is made only after loading has ended, so the first frame shows the loaded
        // messages and not a loading state.
        view = std::make_unique<QQuickView>();
        loadPage(*view, QStringLiteral("DChatShowPage"),
                 {{QStringLiteral("controller"), QVariant::fromValue(controller)}}, {1000, 700});
        view->show();
        view->grabWindow();
    }
    // Null when the page has no item of this name; both benchmarks allow for that.
    QQuickItem* list() const {
        return view->rootObject()->findChild<QQuickItem*>(QStringLiteral("messageList"));
    }

    // The order matters both ways. The store takes the session and the clock, and the settings
    // file lies in the temporary directory, so those are declared first. The view comes last and
    // is destroyed first, while the objects its page uses are still there.
    FakeAppSession session;
    VirtualTime time{kNow};
    RecordingDbService store{session, time};
    LifeCycleController lifeCycle;
    RecordingFeedback feedback;
    QTemporaryDir dir;
    KeyValueStore settings{dir.filePath(QStringLiteral("app-store.ini"))};
    DChatShowController* controller = nullptr;
    std::unique_ptr<QQuickView> view;
};

void BM_OpenChatToFirstFrame(benchmark::State& state) {
    int rows = 0;
    int delegates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner block ends while the clock is paused, so neither building nor destroying
            // the Pane is measured, only open().
            Pane pane;
            state.ResumeTiming();
            pane.open();
            state.PauseTiming();
            QQuickItem* list = pane.list();
            rows = list ? list->property("count").toInt() : 0;
            delegates = 0;
            if (list)
                for (QQuickItem* child :
                     list->property("contentItem").value<QQuickItem*>()->childItems())
                    delegates += child->objectName() == u"messageBody";
        }
        // No event loop runs between iterations, so objects given to deleteLater() are deleted
        // here explicitly, after the Pane has gone and before the clock resumes. Otherwise they
        // could pile up or be deleted during a later measurement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The clock must be running when an iteration ends, since the next one starts by pausing
        // it.
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["delegates_built"] = delegates;
}
// The count is fixed because the library chooses one from the measured time alone and would not
// see how long the paused set-up takes.
BENCHMARK(BM_OpenChatToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LiveMessageToFrame(benchmark::State& state) {
    Pane pane;
    pane.open();
    QQuickItem* list = pane.list();
    if (!list) {
        state.SkipWithError("the message list did not load");
        return;
    }
    int n = 0;
    int frames = 0;
    int missed = 0;
    for (auto _ : state) {
        // Indexes go on from the loaded history: the first live message is m002000, at kNow, and
        // each next one is a second later. All iterations share one pane, so its chat grows as
        // they run.
        pane.store.created(message(kMessages + n, kNow + qint64(n) * 1000));
        ++n;
        // The list moves to the new message on the next turn of the loop; the row's height is
        // known once it is built, so the frame that shows the message at the end may be the
        // second. At most a few frames are drawn; one that never gets there is counted.
        int turns = 0;
        do {
            QCoreApplication::processEvents();
            pane.view->grabWindow();
            ++turns;
        } while (!list->property("atYEnd").toBool() && turns < 5);
        frames += turns;
        // Read again because the loop also ends after five turns. A message that never reaches the
        // end adds 5 to frames and 1 here.
        missed += !list->property("atYEnd").toBool();
    }
    // For example, 40 messages shown in one frame and 10 in two make 60 frames over 50 messages,
    // or 1.2.
    state.counters["frames_per_message"] = double(frames) / double(std::max(n, 1));
    state.counters["not_at_end"] = missed;
    state.counters["rows"] = list->property("count").toInt();
}
BENCHMARK(BM_LiveMessageToFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
