#include "main/AfterFirstFrame.h"

#include <QQuickWindow>

#include <memory>
#include <utility>

#include "core/time/TimeSource.h"

void runAfterFirstFrame(QQuickWindow& window, TimeSource& time, int fallbackMs,
                        std::function<void()> work) {
    // Whichever comes first, the frame or the time-out, takes the work; later frames find it
    // gone. The timer is the context of both connections, so they end with it.
    AbstractTimer* timer = time.createTimer(&window).release();
    timer->setSingleShot(true);
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    const auto once = [timer, pending] {
        if (!*pending)
            return;
        const auto run = std::exchange(*pending, nullptr);
        timer->stop();
        timer->deleteLater();
        run();
    };
    QObject::connect(timer, &AbstractTimer::timeout, timer, once);
    // The threaded render loop emits frameSwapped on its own thread: queued, it arrives here.
    QObject::connect(&window, &QQuickWindow::frameSwapped, timer, once, Qt::QueuedConnection);
    timer->start(fallbackMs);
}
