#include <QTest>

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/infrastructure/firebase/service/LinkStatusNotice.h"
#include "core/language/LocaleKeys.h"
#include "core/registry/Registry.h"
#include "support/FakeAppSession.h"
#include "support/RecordingFeedback.h"
#include "support/VirtualTime.h"

// The snackbar that follows the live link: on screen for as long as the link is down, one
// notice when it is back.
class TstLinkStatusNotice : public QObject {
    Q_OBJECT

    VirtualTime time;
    FakeAppSession session;
    RecordingFeedback* feedback = nullptr;

    static QString down() {
        return LocaleKeys::connectionLost() + '|' + LocaleKeys::connectionLostRetrying();
    }
    static QString back() {
        return LocaleKeys::connectionRestored() + '|' + LocaleKeys::connectionRestoredSynced();
    }

private slots:
    void init() {
        feedback = static_cast<RecordingFeedback*>(
            Registry::instance().put<Feedback>(std::make_unique<RecordingFeedback>(), {}, true));
    }
    void cleanup() { Registry::instance().clear(); }

    void staysOnScreenWhileDownThenSaysItIsBack() {
        DbService store(session, time);
        auto* notice = new LinkStatusNotice(store, time);
        QCOMPARE(notice->parent(), &store);
        emit store.connectionRestored();  // up already: nothing to say
        QCOMPARE(feedback->snackBars, QStringList());

        emit store.connectionLost();
        emit store.connectionLost();  // every failed attempt reports again
        QCOMPARE(feedback->snackBars, QStringList{down()});
        // Shown again before the 5 s snackbar leaves, for as long as the outage lasts.
        time.advance(LinkStatusNotice::kRepeatMs);
        time.advance(LinkStatusNotice::kRepeatMs);
        QCOMPARE(feedback->snackBars, (QStringList{down(), down(), down()}));
        QVERIFY(LinkStatusNotice::kRepeatMs < 5000);

        emit store.connectionRestored();
        QCOMPARE(feedback->snackBars.last(), back());
        time.advance(60000);
        emit store.connectionRestored();
        QCOMPARE(feedback->snackBars.size(), 4);
        QVERIFY(!notice->isDown());
    }
};

QTEST_GUILESS_MAIN(TstLinkStatusNotice)
#include "tst_link_status_notice.moc"
