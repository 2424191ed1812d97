/*
 * Checks which toast, snack bar, popover and loader state the overlay reports as virtual time
 * moves. Most tests build their own clock and overlay, trigger a message and advance the clock to
 * one millisecond before its end and then onto it, so no real waiting is involved. Loaders follow
 * no clock: they are counted, and each handle gives back its own one when closed, replaced or
 * destroyed. The last test goes through the shared registry instead, which is emptied after every
 * test.
 */
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "core/registry/Registry.h"
#include "core/util/feedback/OverlayFeedback.h"
#include "support/VirtualTime.h"

// What the overlay shows and for how long, in virtual time.
class TstOverlayFeedback : public QObject {
    Q_OBJECT

    static constexpr int toastLife = OverlayFeedback::toastSlideMs + OverlayFeedback::toastStayMs;

private slots:
    // Objects released with deleteLater() are freed only when their event is delivered. No event
    // loop runs between tests, so the events are sent by hand and nothing lingers into the next
    // test.
    void cleanup() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void toastShowsTitleAndOptionalSubtitleInItsColour() {
        VirtualTime time;
        OverlayFeedback feedback(time);
        feedback.dToastError("Ошибка");
        QVERIFY(feedback.toastVisible());
        QCOMPARE(feedback.toastTitle(), QString("Ошибка"));
        QVERIFY(!feedback.toastHasSubtitle());
        QVERIFY(feedback.toastError());

        feedback.dToastSuccess("Блокировка", QString("Посетитель заблокирован"));
        QVERIFY(feedback.toastHasSubtitle());
        QCOMPARE(feedback.toastSubtitle(), QString("Посетитель заблокирован"));
        QVERIFY(!feedback.toastError());

        // An empty subtitle is still a subtitle: only a missing one leaves the title alone.
        feedback.toast("Title", QString(), ToastTypes::error);
        QVERIFY(feedback.toastHasSubtitle());
    }

    void aSecondToastReplacesTheFirstWithAFullLife() {
        VirtualTime time;
        OverlayFeedback feedback(time);
        feedback.dToastError("first");
        time.advance(1500);
        feedback.dToastSuccess("second");
        QCOMPARE(feedback.toastTitle(), QString("second"));
        // The second toast appeared at 1500 ms, so its life ends at 1500 + toastLife. Had the
        // first toast's timer kept running, the toast would already be gone at this point.
        time.advance(toastLife - 1);
        QVERIFY(feedback.toastVisible());
        time.advance(1);
        QVERIFY(!feedback.toastVisible());
        QCOMPARE(feedback.toastTitle(), QString("second"));  // kept for the slide out
    }

    void aSwipeDismissesTheToastEarly() {
        VirtualTime time;
        OverlayFeedback feedback(time);
        QSignalSpy changed(&feedback, &OverlayFeedback::toastChanged);
        feedback.dToastError("gone");
        feedback.dismissToast();
        QVERIFY(!feedback.toastVisible());
        // Runs through the whole life of the dismissed toast, so a timer left running would fire
        // here and raise the count to 3.
        time.advance(toastLife);
        QCOMPARE(changed.count(), 2);  // shown, dismissed; the stopped timer adds nothing
    }

    void snackBarAndPopoverLeaveAfterTheirTimes() {
        VirtualTime time;
        OverlayFeedback feedback(time);
        feedback.snackBar("Ошибка загрузки", "Попробуйте позже");
        feedback.showPopover("Ссылка скопирована", QPointF(120, 40));
        QCOMPARE(feedback.popoverPosition(), QPointF(120, 40));
        time.advance(OverlayFeedback::popoverMs - 1);
        QVERIFY(feedback.popoverVisible());
        time.advance(1);
        QVERIFY(!feedback.popoverVisible());
        QVERIFY(feedback.snackBarVisible());
        // The clock already stands at popoverMs, so this step lands on snackBarMs - 1 and the next
        // one exactly on the end. The sum works only while a popover is shorter than a snack bar.
        time.advance(OverlayFeedback::snackBarMs - OverlayFeedback::popoverMs - 1);
        QVERIFY(feedback.snackBarVisible());
        time.advance(1);
        QVERIFY(!feedback.snackBarVisible());
    }

    // Loaders are counted, not switched on and off, so two overlapping actions keep the overlay up
    // until both are done. A handle must remember that it has closed, or the repeated close below
    // would take the count from 1 to 0.
    void eachLoaderHandleClosesExactlyItsLoader() {
        VirtualTime time;
        OverlayFeedback feedback(time);
        LoaderHandle first = feedback.screenLoader();
        LoaderHandle second = feedback.screenLoader();
        QCOMPARE(feedback.openLoaders(), 2);
        first.close();
        first.close();  // a second close of one handle must not close the other loader
        QVERIFY(!first.isOpen());
        QVERIFY(feedback.loaderOpen());
        second.close();
        QVERIFY(!feedback.loaderOpen());
    }

    void aHandleClosesItsLoaderOnEveryPath() {
        VirtualTime time;
        OverlayFeedback feedback(time);
        try {
            // The handle lives inside the try block, so unwinding destroys it, and closes its
            // loader, before the handler is entered. No explicit close is needed.
            LoaderHandle loader = feedback.screenLoader();
            QVERIFY(feedback.loaderOpen());
            throw std::runtime_error("the action failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!feedback.loaderOpen());

        LoaderHandle moved = feedback.screenLoader();
        // Moving passes the loader on without opening or closing one: the count stays at 1 and the
        // emptied handle reports itself closed.
        LoaderHandle target(std::move(moved));
        QVERIFY(!moved.isOpen());
        QCOMPARE(feedback.openLoaders(), 1);
        // The new loader opens before the assignment, so the count goes from 1 to 2 and back to 1.
        // A replaced handle that forgot its loader would leave the overlay up for good.
        target = feedback.screenLoader();  // the replaced handle closes its own loader
        QCOMPARE(feedback.openLoaders(), 1);
        target.close();
        QVERIFY(!feedback.loaderOpen());
    }

    void aHandleOutlivingTheOverlayIsHarmless() {
        VirtualTime time;
        auto feedback = std::make_unique<OverlayFeedback>(time);
        LoaderHandle loader = feedback->screenLoader();
        feedback.reset();
        // The overlay is already destroyed, so the handle has to notice that and merely mark
        // itself closed.
        loader.close();
        QVERIFY(!loader.isOpen());
    }

    void installRegistersTheOverlayUnlessAFeedbackIsHeld() {
        VirtualTime time;
        Feedback* installed = OverlayFeedback::install(time);
        QVERIFY(qobject_cast<OverlayFeedback*>(installed));
        QCOMPARE(Feedback::instance(), installed);
        // A second install must hand back the feedback already held. A new overlay would leave
        // callers that kept the first pointer talking to another object.
        QCOMPARE(OverlayFeedback::install(time), installed);
        QVERIFY(!Registry::instance().remove<Feedback>());  // permanent
    }
};

QTEST_GUILESS_MAIN(TstOverlayFeedback)
#include "tst_overlay_feedback.moc"
