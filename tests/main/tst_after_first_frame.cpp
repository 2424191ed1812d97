#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "main/AfterFirstFrame.h"
#include "support/VirtualTime.h"

// Start-up work held back until the first frame (the stores, the controllers, the sign-in):
// it must run exactly once, after that frame, and also when no frame ever comes.
class TstAfterFirstFrame : public QObject {
    Q_OBJECT

    static constexpr int kFallbackMs = 500;

private slots:
    void runsOnceAfterTheFirstFrame() {
        VirtualTime time;
        QQuickWindow window;
        window.resize(200, 100);
        int runs = 0;
        int framesBeforeRun = -1;
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        runAfterFirstFrame(window, time, kFallbackMs, [&] {
            ++runs;
            framesBeforeRun = int(frames.size());
        });
        QCOMPARE(runs, 0);

        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
        QVERIFY(framesBeforeRun >= 1);

        // Later frames and the fallback's time leave it at one run.
        const auto shown = frames.size();
        window.contentItem()->setProperty("opacity", 0.5);
        window.requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() > shown, 5000);
        QCoreApplication::processEvents();
        time.advance(kFallbackMs * 2);
        QCOMPARE(runs, 1);
    }

    // Frames queued back to back (and the fallback in the same turn) before the first of them
    // is delivered still make one run.
    void framesInOneTurnRunItOnce() {
        VirtualTime time;
        QQuickWindow window;
        int runs = 0;
        runAfterFirstFrame(window, time, kFallbackMs, [&] { ++runs; });
        emit window.frameSwapped();
        emit window.frameSwapped();
        time.advance(kFallbackMs);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emit window.frameSwapped();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void runsAfterTheFallbackWhenNoFrameComes() {
        VirtualTime time;
        QQuickWindow window;  // never shown: no frame
        int runs = 0;
        runAfterFirstFrame(window, time, kFallbackMs, [&] { ++runs; });
        time.advance(kFallbackMs - 1);
        QCOMPARE(runs, 0);
        time.advance(1);
        QCOMPARE(runs, 1);
        time.advance(kFallbackMs * 2);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TstAfterFirstFrame)
#include "tst_after_first_frame.moc"
