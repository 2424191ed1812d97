/*
 * Runs the notifier, the keep-awake lock and the launcher badge over a real session bus and checks
 * what reaches the other side. The fakes answer on threads of their own, while the plug-ins live
 * on the main thread; their replies and signals therefore need its event loop, which finish() and
 * the QTRY macros keep turning. The notification tests share the server member: startServer()
 * creates it and cleanup() drops it after each test, so identifiers start again at 101. For the
 * badge the roles are turned round, and the test plays the dock on a second connection.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include "FakeDBusService.h"
#include "FakeDesktopServices.h"
#include "plugins/FreedesktopNotifier.h"
#include "plugins/ScreenSaverKeepAwake.h"
#include "plugins/UnityLauncherBadge.h"
#include "support/TaskProbe.h"

namespace {

// Runs a task to its end (or five seconds), handling events meanwhile.
template <class Task>
auto finish(Task task) {
    // The probe is returned even when the time ran out, so callers must look at done before they
    // trust the value.
    auto result = probe(std::move(task));
    QDeadlineTimer deadline(5000);
    while (!result->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return result;
}

// The identifier a shown notification got; 0 when it was not shown or the call did not end.
quint32 shownId(FreedesktopNotifier& notifier, LocalNotifier::Notification notification) {
    const auto result = finish(notifier.show(std::move(notification)));
    // There are two levels here: whether the task gave a value, and whether that value holds an
    // identifier. The fake counts from 101, so 0 cannot be mistaken for a real one.
    return result->done && result->value ? result->value->value_or(0) : 0;
}

// Receives the launcher-entry signals on a connection of its own, as a dock does.
class DockListener final : public QObject {
    Q_OBJECT

public:
    explicit DockListener(QDBusConnection bus) : m_bus(bus) {
        // The empty service and path match any sender and any object, so the listener needs to
        // know only the interface and the signal name.
        m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                      QStringLiteral("Update"), this, SLOT(onUpdate(QString, QVariantMap)));
    }
    QList<std::pair<QString, QVariantMap>> updates;

private slots:
    // Runs on the main thread, where the listener lives, so the list needs no lock but fills only
    // while events are handled.
    void onUpdate(const QString& uri, const QVariantMap& properties) {
        updates << std::pair{uri, properties};
    }

private:
    QDBusConnection m_bus;
};

}  // namespace

// The Linux plug-ins against fake desktop services on the test's own session bus.
class TstDesktopDbusPlugins : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeDBusService<FakeNotificationServer>> server;

    void startServer() {
        // The name and path come from the plug-in, so the fake sits exactly where the notifier
        // looks.
        server = std::make_unique<FakeDBusService<FakeNotificationServer>>(
            FreedesktopNotifier::kService, FreedesktopNotifier::kPath);
        QVERIFY(server->isRegistered());
    }

private slots:
    // A failure here keeps the other tests from running, as they all need the bus.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }
    // Runs after each test and each data row, also after a failed one. It takes the service name
    // off the bus, which the test without a server relies on.
    void cleanup() { server.reset(); }

    void notificationCarriesTheDefaultActionAndEscapedBody_data() {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        const QString text = "<b>Hi</b> & <a href='x'>bye</a>";
        // Angle brackets and ampersands are escaped so that the server shows them as text; the
        // quotes stay as they are. A server without markup must get the text untouched, or the
        // user would read the escapes.
        QTest::newRow("server renders markup")
            << true << "&lt;b&gt;Hi&lt;/b&gt; &amp; &lt;a href='x'&gt;bye&lt;/a&gt;";
        QTest::newRow("plain server") << false << text;
    }
    void notificationCarriesTheDefaultActionAndEscapedBody() {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        startServer();
        if (!markup)
            server->get()->setCapabilities({"actions", "body"});
        // Created only after the capabilities are set, so it cannot have seen the default list
        // with body-markup.
        FreedesktopNotifier notifier;
        QVERIFY(finish(notifier.initialize())->done);

        QCOMPARE(shownId(notifier, {"Ann <ann@x>", "<b>Hi</b> & <a href='x'>bye</a>",
                                    QStringLiteral("chat1")}),
                 101u);
        // No wait is needed: the fake records the call before it answers, and the identifier above
        // came from that answer.
        const auto calls = server->get()->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].appName, "Parlora");
        QCOMPARE(calls[0].summary, "Ann <ann@x>");  // plain text by the protocol
        QCOMPARE(calls[0].body, body);
        QVERIFY(calls[0].actions.contains("default"));
        QCOMPARE(calls[0].hints.value("sound-name").toString(), FreedesktopNotifier::kSoundName);
        QCOMPARE(calls[0].hints.value("desktop-entry").toString(), "parlora");
    }

    void noSoundSuppressesIt() {
        startServer();
        FreedesktopNotifier notifier;
        QVERIFY(shownId(notifier, {"t", "b", std::nullopt}));
        // With an empty list value(0) gives a default Call, so the checks below fail instead of
        // reading out of range.
        const auto call = server->get()->calls().value(0);
        QVERIFY(call.hints.value("suppress-sound").toBool());
        QVERIFY(!call.hints.contains("sound-name"));
    }

    void clicksAndClosesComeBackByIdOnlyForTheDefaultAction() {
        startServer();
        FreedesktopNotifier notifier;
        QVERIFY(finish(notifier.initialize())->done);
        QSignalSpy activated(&notifier, &LocalNotifier::activated);
        QSignalSpy closed(&notifier, &LocalNotifier::closed);
        // Queued, because the fake lives on another thread. The queue keeps the order, so 7 is
        // closed before 8.
        QMetaObject::invokeMethod(server->get(), "click", Qt::QueuedConnection, Q_ARG(quint32, 7),
                                  Q_ARG(QString, "other"));
        QMetaObject::invokeMethod(server->get(), "click", Qt::QueuedConnection, Q_ARG(quint32, 8),
                                  Q_ARG(QString, "default"));
        // Waiting for the closes is enough: click() sends the action before the close, so once the
        // second close is in, both actions have arrived. Action "other" on 7 must only close,
        // which leaves one activation.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 2, 5000);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated[0][0].value<quint32>(), 8u);
        QCOMPARE(closed[0][0].value<quint32>(), 7u);
    }

    void withoutAServerNothingIsShownAndNothingHangs() {
        FreedesktopNotifier notifier;
        QVERIFY(finish(notifier.initialize())->done);
        const auto unshown = finish(notifier.show({"t", "b", std::nullopt}));
        QVERIFY(unshown->done);
        // The outer value must be there and the inner one empty: the task came to its end and
        // reported that nothing was shown.
        QVERIFY(unshown->value && !*unshown->value);
        // A server that starts later is found at the next notification.
        startServer();
        // The same notifier is used without a second initialize(), so it must look for the server
        // again by itself.
        QVERIFY(shownId(notifier, {"t", "b", std::nullopt}));
    }

    void keepAwakeHoldsOneLockAndReleasesItsCookie() {
        FakeDBusService<FakeScreenSaver> saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                                               QStringLiteral("/org/freedesktop/ScreenSaver"));
        QVERIFY(saver.isRegistered());
        ScreenSaverKeepAwake lock;
        lock.enable();
        // The second call must not ask for another lock. An extra request would add a line to the
        // log and break the exact comparisons below.
        lock.enable();
        // The fake's first cookie is 41, and the release further down must carry the same number.
        QTRY_COMPARE_WITH_TIMEOUT(saver->log(), QStringList{"inhibit Parlora 41"}, 5000);
        QVERIFY(lock.isEnabled());
        lock.disable();
        QTRY_COMPARE_WITH_TIMEOUT(saver->log(), QStringList({"inhibit Parlora 41", "uninhibit 41"}),
                                  5000);

        // Disabled while the lock was still being asked for: released when it comes.
        lock.enable();
        // No events are handled between the two calls, so an answer that arrives as an event
        // cannot be in yet.
        lock.disable();
        QTRY_COMPARE_WITH_TIMEOUT(saver->log().size(), 4, 5000);
        // Skips the two lines of the first round; the new lock has cookie 42, and that one must be
        // given back.
        QCOMPARE(saver->log().mid(2), QStringList({"inhibit Parlora 42", "uninhibit 42"}));
        QVERIFY(!lock.isEnabled());
    }

    void keepAwakeWithoutAScreenSaverGoesOn() {
        ScreenSaverKeepAwake lock;
        lock.enable();
        // True at once and with no service to grant the lock: the state tells what was asked for,
        // not what the desktop did.
        QVERIFY(lock.isEnabled());
        lock.disable();
        QVERIFY(!lock.isEnabled());
    }

    void badgeIsAnnouncedAndAnsweredToADockThatAsks() {
        // A separate connection under its own name, so that the badge's signals really travel over
        // the bus to another client.
        auto dockBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "dock");
        DockListener dock(dockBus);
        UnityLauncherBadge badge;
        // The dock's match rule must be in place before the first signal goes out.
        dockBus.interface()->isServiceRegistered(dockBus.baseService());
        // The blocking call above returns only after the bus has handled what dockBus sent before
        // it, the match rule included.
        badge.updateBadgeCount(3);
        badge.removeBadge();
        QTRY_COMPARE_WITH_TIMEOUT(dock.updates.size(), 2, 5000);
        QCOMPARE(dock.updates[0].first, "application://parlora.desktop");
        QCOMPARE(dock.updates[0].second.value("count").toLongLong(), 3);
        QVERIFY(dock.updates[0].second.value("count-visible").toBool());
        QVERIFY(!dock.updates[1].second.value("count-visible").toBool());

        // Changed once more before the query, so the answer must carry the current count of 12 and
        // not the 3 announced first.
        badge.updateBadgeCount(12);
        auto query = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                    UnityLauncherBadge::kPath,
                                                    "com.canonical.Unity.LauncherEntry", "Query");
        // Asynchronous, because the badge answers on this same thread; a blocking call would stop
        // the event loop that has to serve it.
        QDBusPendingReply<QString, QVariantMap> reply = dockBus.asyncCall(query);
        QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 5000);
        QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));
        QCOMPARE(reply.argumentAt<0>(), "application://parlora.desktop");
        QCOMPARE(reply.argumentAt<1>().value("count").toLongLong(), 12);
        QDBusConnection::disconnectFromBus("dock");
    }
};

QTEST_GUILESS_MAIN(TstDesktopDbusPlugins)
#include "tst_desktop_dbus_plugins.moc"
