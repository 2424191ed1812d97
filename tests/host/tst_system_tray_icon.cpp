#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "FakeDBusService.h"
#include "FakeDesktopServices.h"
#include "plugins/SystemTrayIcon.h"

namespace {

const QString kIcon = QStringLiteral(PARLORA_SOURCE_DIR "/assets/images/app-mini.png");

// One entry of an exported menu as the panel reads it.
struct MenuEntry {
    QVariantMap properties;
    QList<MenuEntry> children;
};

MenuEntry readEntry(const QDBusArgument& argument) {
    MenuEntry entry;
    int id = 0;
    argument.beginStructure();
    argument >> id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children << readEntry(qvariant_cast<QDBusArgument>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return entry;
}

// "label" for an action, "[x] label" / "[ ] label" for a check box, "-" for a separator, and
// "(disabled)" after an item that cannot be clicked.
QString describe(const MenuEntry& entry) {
    const auto& p = entry.properties;
    if (p.value("type").toString() == "separator")
        return "-";
    QString text = p.value("label").toString();
    if (p.value("toggle-type").toString() == "checkmark")
        text = (p.value("toggle-state").toInt() == 1 ? "[x] " : "[ ] ") + text;
    if (p.contains("enabled") && !p.value("enabled").toBool())
        text += " (disabled)";
    return text;
}

}  // namespace

// The tray icon under a real X server, registering with a fake panel's StatusNotifierWatcher
// and exporting its menu as the panel reads it.
class TstSystemTrayIcon : public QObject {
    Q_OBJECT

    // Calls the app's own bus objects from a connection of its own, as a panel does, while
    // the main thread goes on serving them.
    QDBusMessage panelCall(const QDBusMessage& call) {
        auto panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
        QDBusPendingCall pending = panel.asyncCall(call);
        QDeadlineTimer deadline(5000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return pending.reply();
    }

    QStringList menuOf(const QString& itemService) {
        auto get = QDBusMessage::createMethodCall(itemService, "/StatusNotifierItem",
                                                  "org.freedesktop.DBus.Properties", "Get");
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const auto menuPath = panelCall(get);
        if (menuPath.type() != QDBusMessage::ReplyMessage)
            return {"no menu: " + menuPath.errorMessage()};
        const auto path = qvariant_cast<QDBusObjectPath>(
            qvariant_cast<QDBusVariant>(menuPath.arguments().value(0)).variant());

        auto layout = QDBusMessage::createMethodCall(itemService, path.path(),
                                                     "com.canonical.dbusmenu", "GetLayout");
        layout << 0 << -1 << QStringList();
        const auto reply = panelCall(layout);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"no layout: " + reply.errorMessage()};
        const MenuEntry root = readEntry(qvariant_cast<QDBusArgument>(reply.arguments().value(1)));
        QStringList out;
        for (const auto& child : root.children) out << describe(child);
        return out;
    }

private slots:
    void registersWithThePanelAndExportsItsMenu() {
        FakeDBusService<FakeStatusNotifierWatcher> watcher(SystemTrayIcon::kWatcherService,
                                                           "/StatusNotifierWatcher");
        QVERIFY(watcher.isRegistered());

        SystemTrayIcon tray;
        QSignalSpy shown(&tray, &TrayIcon::shownChanged);
        int quits = 0;
        tray.setMenu({
            {TrayIcon::MenuItem::Kind::CheckBox, "Online", true, false, {}},
            {TrayIcon::MenuItem::Kind::CheckBox, "Offline", false, true, {}},
            {TrayIcon::MenuItem::Kind::Separator, {}, false, true, {}},
            {TrayIcon::MenuItem::Kind::Action, "Quit", false, true,
             [&] {
                 ++quits;
             }},
        });
        tray.initialize(kIcon);
        QVERIFY(tray.isShown());
        QCOMPARE(shown.count(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(watcher->registeredItems().size(), 1, 5000);
        const QString item = watcher->registeredItems().first();
        QTRY_COMPARE_WITH_TIMEOUT(
            menuOf(item), QStringList({"[x] Online (disabled)", "[ ] Offline", "-", "Quit"}), 5000);

        // A new menu for a new state: the panel sees it on the same item.
        tray.setMenu({{TrayIcon::MenuItem::Kind::Action, "Quit", false, true, {}}});
        QTRY_COMPARE_WITH_TIMEOUT(menuOf(item), QStringList{"Quit"}, 5000);
    }

    void registersAgainWhenThePanelRestarts() {
        auto watcher = std::make_unique<FakeDBusService<FakeStatusNotifierWatcher>>(
            SystemTrayIcon::kWatcherService, "/StatusNotifierWatcher");
        SystemTrayIcon tray;
        tray.initialize(kIcon);
        QTRY_COMPARE_WITH_TIMEOUT((*watcher)->registeredItems().size(), 1, 5000);

        watcher.reset();  // the panel goes away...
        QTRY_VERIFY_WITH_TIMEOUT(!tray.isShown(), 5000);
        watcher = std::make_unique<FakeDBusService<FakeStatusNotifierWatcher>>(
            SystemTrayIcon::kWatcherService, "/StatusNotifierWatcher");  // ...and comes back
        QTRY_VERIFY_WITH_TIMEOUT(!(*watcher)->registeredItems().isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(tray.isShown(), 5000);
    }

    // Without a tray the menu, a widget that brings in the widget style, is built only when it
    // pops up, and then with the items given before.
    void buildsTheMenuOnlyWhenNeeded() {
        SystemTrayIcon tray;
        tray.setMenu({{TrayIcon::MenuItem::Kind::Action, "Quit", false, true, {}}});
        tray.initialize(kIcon);
        QVERIFY(!tray.isShown());
        QVERIFY(QApplication::allWidgets().isEmpty());

        tray.popUpMenu();
        const QWidgetList widgets = QApplication::allWidgets();
        QCOMPARE(widgets.size(), 1);
        const auto* menu = qobject_cast<QMenu*>(widgets.first());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Quit"));
    }

    // An X11 tray that appears after the icon sends a right-click before the icon has a menu
    // to show: that first click shows it all the same, and so does every later one.
    void aTrayThatCameLateShowsTheMenuOnItsFirstRightClick() {
        SystemTrayIcon tray;
        tray.setMenu({{TrayIcon::MenuItem::Kind::Action, "Quit", false, true, {}}});
        tray.initialize(kIcon);
        auto* icon = tray.findChild<QSystemTrayIcon*>();
        QVERIFY(icon);
        QVERIFY(!icon->contextMenu());

        emit icon->activated(QSystemTrayIcon::Context);
        QMenu* menu = icon->contextMenu();
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Quit"));
    }
};

QTEST_MAIN(TstSystemTrayIcon)
#include "tst_system_tray_icon.moc"
