/*
 * Drives DesktopService through the event bus, the live store and the fake plug-ins, and checks
 * what reaches the operator: notifications, badge, reminder, tray, window title and temporary
 * folder. start() builds the objects without signing in, so a test can still edit the client
 * set-up before f.signIn(). chat() turns a Shape into a record, update() stores one over another,
 * and shownTexts() reads back the notifications. Bus events take effect in f.deliver(), and the
 * reminder period passes through f.time->advance().
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "SignedInFixture.h"
#include "core/controllers/LanguageController.h"
#include "core/language/Localization.h"
#include "domains/app/services/AppService.h"
#include "domains/app/services/DesktopService.h"
#include "domains/chat/events/ChatCountsUpdatedEvent.h"
#include "domains/chat/events/ChatUpdatedEvent.h"
#include "domains/chat/events/ShowChatEvent.h"
#include "main/MyApp.h"

namespace {

const QString kMe = SignedInFixture::kMe;
const QString kVisitor = QStringLiteral("v-1");
const QString kColleague = QStringLiteral("op-9");
constexpr qint64 kWidget = SeededStore::kWidget;

// The name matters to the tests: it becomes the title of notifications about messages from this
// user.
fire::User user(const QString& key, UserRole role, const QString& name, bool online = true) {
    fire::User::Data d;
    d.key = key;
    d.role = role;
    d.name = name;
    d.online = online;
    return fire::User(std::move(d));
}

// The defaults describe a chat whose arrival notifies: a visitor's text message in a chat served
// by the signed-in operator. Tests name just the fields that differ; designated initialisers have
// to follow the order of declaration, so moving a field can break the calls.
struct Shape {
    QString key = QStringLiteral("chat-1");
    QString sender = kVisitor;
    MessageType type = MessageType::text;
    std::optional<QString> text = QStringLiteral("Hello");
    // The operator whom an invitation is meant for; the other messages leave it unset.
    std::optional<QString> target;
    qint64 sentAt = 1000;
    MessageStatus status = MessageStatus::sent;
    std::optional<QStringList> operators = QStringList{kMe};
    qint64 unread = 0;
    bool noMessage = false;
};

fire::FireChat chat(const Shape& s) {
    fire::FireChat::Data d;
    d.key = s.key;
    d.widgetId = kWidget;
    // Stays the same whoever sent the last message, so a chat with a colleague's message still
    // belongs to the visitor.
    d.visitor = kVisitor;
    d.operators = s.operators;
    d.unreadCount = s.unread;
    if (!s.noMessage) {
        fire::LastMessage::Data m;
        // The key follows from the time, so sentAt decides whether two shapes hold the same
        // message: 2000 gives "m-2000" and 3000 gives "m-3000", while a change of status alone
        // keeps the key.
        m.key = QStringLiteral("m-%1").arg(s.sentAt);
        m.sender = s.sender;
        m.sentAt = s.sentAt;
        m.status = s.status;
        m.text = s.text;
        m.target = s.target;
        m.type = s.type;
        d.lastMessage = fire::LastMessage(std::move(m));
    }
    return fire::FireChat(std::move(d));
}

}  // namespace

// DesktopService against the fake plug-ins and a seeded live store, in virtual time.
class TstDesktopService : public QObject {
    Q_OBJECT

    SignedInFixture f;
    // Owned by the registry, as is root; both are set by start() and dangle after cleanup().
    DesktopService* desktop = nullptr;
    MyApp* root = nullptr;
    QStringList shownChats;
    EventBus::Subscription showSub;

    void start(const QString& language = QStringLiteral("ru_RU")) {
        QVERIFY(f.setUp());
        // Installed as Russian whatever language is passed in, which is why the expected
        // notification and menu texts are Russian. The parameter reaches just the
        // LanguageController.
        Localization::install(QLocale("ru_RU"));
        auto& registry = Registry::instance();
        registry.put(std::make_unique<LanguageController>(QLocale(language)), {}, true);
        root = registry.put(std::make_unique<MyApp>(f.window, nullptr), {}, true);
        registry.put(std::make_unique<AppService>(*f.time, f.keepAwake), {}, true);
        // Comes after the plug-ins from setUp(), which it receives through the registry, and
        // before the sign-in, whose events it has to hear.
        desktop = registry.put(
            std::make_unique<DesktopService>(*f.time, registry.find<PluginRegistry>(), f.keyValues),
            {}, true);
        // Records which chats were asked to open, in order. The handler captures this test object,
        // and cleanup() cancels the subscription.
        showSub = f.app->eventBus().on<ShowChatEvent>(
            [this](const ShowChatEvent& e) { shownChats << e.chatKey; });
        // Used at the next sign-in. The visitor's name contains markup so that the tests can see
        // it arrive unchanged in the title.
        f.seed = {user(kMe, UserRole::operator_, "Anna"),
                  user(kColleague, UserRole::operator_, "Boris"),
                  user(kVisitor, UserRole::visitor, "Visitor <b>Vera</b>")};
        // Lets work queued during construction finish, so that a test can check the tray or the
        // title straight after start().
        f.deliver();
    }

    // Stores `now` over `before` as the backend does for a change of a chat.
    void update(const Shape& before, const Shape& now) {
        f.store->createChat(chat(before));
        f.deliver();
        // Storing the first version may itself notify, as a new chat with a visitor's message
        // does. Clearing here leaves just what the change causes.
        f.notifier->shown.clear();
        f.store->updateChatData(chat(now));
        f.deliver();
    }

    // Joins title and body, for example "Boris: Приглашение в чат", so that one comparison covers
    // both.
    QStringList shownTexts() const {
        QStringList out;
        for (const auto& s : f.notifier->shown)
            out << s.notification.title + QStringLiteral(": ") + s.notification.body;
        return out;
    }

private slots:
    // The set-up itself is left to the tests, since some pass a language and one builds the
    // service on its own.
    void init() { shownChats.clear(); }
    void cleanup() {
        // Cancelled while the bus still exists: the bus is reached through the controller, which
        // tearDown() removes.
        showSub.cancel();
        f.tearDown();
    }

    void newChatNotifiesForAVisitorMessageInAChatOfMine_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("notified");
        QTest::newRow("visitor") << kVisitor << true << true;
        QTest::newRow("colleague") << kColleague << true << false;
        QTest::newRow("own message") << kMe << true << false;
        // A key that is not in the seed: without a user record the sender cannot be taken for a
        // visitor.
        QTest::newRow("unknown sender") << "someone" << true << false;
        QTest::newRow("after sign-out") << kVisitor << false << false;
    }
    void newChatNotifiesForAVisitorMessageInAChatOfMine() {
        QFETCH(QString, sender);
        QFETCH(bool, signedIn);
        QFETCH(bool, notified);
        start();
        f.signIn();
        // A second observing pointer, not an owner. It turns null if the sign-out has already
        // destroyed the store, and then there is nothing left to create the chat in.
        QPointer<SeededStore> store = f.store;
        if (!signedIn) {
            // The store lingers in the registry until its deletion: a late event must not
            // find an operator.
            f.signOut();
        }
        if (store)
            store->createChat(chat({.sender = sender}));
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), notified ? 1 : 0);
    }

    // Two conditions have to hold together: the unread count rises and the operator is among those
    // of the chat. The last row has a rise from 0 to 1 but fails the second condition.
    void newMessageRule_data() {
        QTest::addColumn<qint64>("unreadBefore");
        QTest::addColumn<qint64>("unreadNow");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<int>("notifications");
        QTest::newRow("unread rose") << qint64(1) << qint64(2) << true << 1;
        QTest::newRow("unread unchanged") << qint64(2) << qint64(2) << true << 0;
        QTest::newRow("unread fell") << qint64(2) << qint64(0) << true << 0;
        QTest::newRow("not among operators") << qint64(0) << qint64(1) << false << 0;
    }
    void newMessageRule() {
        QFETCH(qint64, unreadBefore);
        QFETCH(qint64, unreadNow);
        QFETCH(bool, mine);
        QFETCH(int, notifications);
        start();
        f.signIn();
        // The own key stands second in the list, so the rule has to look for membership and not
        // just at the first operator.
        const std::optional<QStringList> operators =
            mine ? QStringList{kColleague, kMe} : QStringList{kColleague};
        // For "unread rose" a chat with count 1 is replaced by one with count 2 and a new message,
        // "m-2000" after "m-1000". The other mine rows bring a new message too, but without a rise
        // it stays silent.
        update({.operators = operators, .unread = unreadBefore}, {.text = "Are you there?",
                                                                  .sentAt = 2000,
                                                                  .operators = operators,
                                                                  .unread = unreadNow});
        QCOMPARE(f.notifier->shown.size(), notifications);
        if (notifications) {
            QCOMPARE(shownTexts(), QStringList{"Visitor <b>Vera</b>: Are you there?"});
            // The client set-up has no settings for widget 7 here, so the default sound applies.
            QCOMPARE(f.notifier->shown[0].notification.sound, std::optional<QString>("chat1"));
        }
    }

    void archivedChatsNeverNotify() {
        start();
        f.signIn();
        f.store->createChat(chat({.unread = 0}));
        f.deliver();
        f.notifier->shown.clear();
        // Fired by hand because the flag for history is the point: the unread counts of the two
        // versions differ, 3 and 0, and the flag has to keep the service silent all the same.
        f.app->eventBus().fire(
            ChatUpdatedEvent{chat({.unread = 3}), chat({.unread = 0}), /*fromHistory=*/true});
        f.deliver();
        QVERIFY(f.notifier->shown.isEmpty());
    }

    void invitationNotifiesOncePerMessage() {
        start();
        f.signIn();
        // The chat is served by the colleague alone and its unread count stays 0, so the rule for
        // new messages cannot notify. The invitation does so because its target is the signed-in
        // operator; having no text, it gets a translated body.
        const Shape invitation{.sender = kColleague,
                               .type = MessageType::invitation,
                               .text = std::nullopt,
                               .target = kMe,
                               .sentAt = 2000,
                               .operators = QStringList{kColleague}};
        update({.operators = QStringList{kColleague}}, invitation);
        QCOMPARE(shownTexts(), QStringList{"Boris: Приглашение в чат"});

        // A read mark and a typing change of the same chat keep the message.
        Shape read = invitation;
        // The time stays 2000 and with it the key "m-2000", so both updates concern the message
        // already notified.
        read.status = MessageStatus::read;
        f.store->updateChatData(chat(read));
        f.store->updateChatData(chat(read));
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), 1);

        Shape another = invitation;
        // A new time gives the key "m-3000": a second invitation in the same chat, which notifies
        // again.
        another.sentAt = 3000;
        f.store->updateChatData(chat(another));
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), 2);

        Shape toSomeoneElse = invitation;
        toSomeoneElse.target = kColleague;
        // The message is new once more, so a count that stays at 2 is due to the target and not to
        // a repeated key.
        toSomeoneElse.sentAt = 4000;
        f.store->updateChatData(chat(toSomeoneElse));
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), 2);
    }

    // In all rows the chat keeps the default text "Hello", so the body "Файл" comes from the type.
    // The system and joined rows expect an empty body, not a missing notification.
    void textByMessageType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << int(MessageType::text) << "Hello";
        QTest::newRow("file") << int(MessageType::file) << "Файл";
        QTest::newRow("image") << int(MessageType::image) << "Изображение";
        QTest::newRow("audio") << int(MessageType::audio) << "Аудиозапись";
        QTest::newRow("system") << int(MessageType::system) << "";
        QTest::newRow("joined") << int(MessageType::joined) << "";
    }
    void textByMessageType() {
        QFETCH(int, type);
        QFETCH(QString, text);
        start();
        f.signIn();
        // Called directly, past the rules on when to notify, so that types which those rules might
        // hold back can be checked too.
        desktop->chatNotify(chat({.type = MessageType(type)}));
        f.deliver();
        QCOMPARE(shownTexts(), QStringList{"Visitor <b>Vera</b>: " + text});
    }

    void clickOpensTheChatAndRaisesTheWindowOnce() {
        start();
        f.signIn();
        // Two notifications within one second keep their own actions.
        desktop->chatNotify(chat({.key = "chat-1"}));
        desktop->chatNotify(chat({.key = "chat-2"}));
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), 2);
        // The virtual clock did not move between the two calls, so the ids cannot depend on the
        // time alone. The clicks below come in reverse order to show that each id leads to its own
        // chat.
        const quint32 first = f.notifier->shown[0].id;
        const quint32 second = f.notifier->shown[1].id;

        f.notifier->click(second);
        f.notifier->click(first);
        f.notifier->click(first);  // handled once
        f.notifier->click(4242);   // another application's notification
        f.deliver();
        // Four clicks open two chats and focus the window twice: the repeated click finds its
        // action used up, and 4242 was not issued here.
        QCOMPARE(shownChats, QStringList({"chat-2", "chat-1"}));
        QCOMPARE(f.window->log.count("focus"), 2);

        desktop->chatNotify(chat({.key = "chat-3"}));
        f.deliver();
        const quint32 third = f.notifier->shown[2].id;
        f.notifier->close(third);  // dismissed: its action goes
        f.notifier->click(third);
        f.deliver();
        // Still the two chats from before: closing the third notification removed its action, so
        // the click on it opens nothing.
        QCOMPARE(shownChats.size(), 2);
    }

    void soundFollowsTheWidgetSettings_data() {
        QTest::addColumn<QString>("widgetSound");  // empty: no settings for the widget
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reminderSound");  // empty: none
        // Without settings for the widget "chat1" is stored, not the "message_sound" entry of the
        // default settings in the fixture.
        QTest::newRow("no settings") << ""
                                     << "chat1"
                                     << "chat1";
        QTest::newRow("chosen") << "chat3"
                                << "chat3"
                                << "chat3";
        // The choice is stored as the word "disabled", but the reminder is shown without a sound.
        QTest::newRow("disabled") << "disabled"
                                  << "disabled"
                                  << "";
    }
    void soundFollowsTheWidgetSettings() {
        QFETCH(QString, widgetSound);
        QFETCH(QString, stored);
        QFETCH(QString, reminderSound);
        start();
        if (!widgetSound.isEmpty()) {
            // The key "7" is kWidget as text, the widget of the chats built by chat(). It has to
            // be in place before signIn(), which passes the set-up to the server.
            f.clientSetUp["chat_widget_settings"] = {
                {"7", {{"message_sound", widgetSound.toStdString()}}}};
        }
        f.signIn();
        // Notifying about a chat of the widget is what stores its sound; the reminder below then
        // falls back on that stored value.
        desktop->chatNotify(chat({}));
        f.deliver();
        QCOMPARE(f.keyValues->value("message_sound").toString(), stored);
        // The reminder has no widget: it takes the last sound chosen.
        f.app->eventBus().fire(
            ChatCountsUpdatedEvent{fire::Counts(fire::Counts::Data{.unreadMessages = 1}), {}});
        f.deliver();
        // One full period after the count arrived, which makes the reminder the second
        // notification, shown[1], after the one for the chat.
        f.time->advance(DesktopService::kReminderPeriodMs);
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), 2);
        QCOMPARE(f.notifier->shown[1].notification.sound.value_or(QString()), reminderSound);
    }

    void badgeAndReminderFollowTheUnreadCount() {
        start();
        f.signIn();
        // Stands in for the store's announcement of new counts and delivers it at once.
        const auto counts = [this](qint64 unread) {
            f.app->eventBus().fire(ChatCountsUpdatedEvent{
                fire::Counts(fire::Counts::Data{.unreadMessages = unread}), {}});
            f.deliver();
        };
        counts(3);
        QCOMPARE(f.badge->count, std::optional<int>(3));
        QVERIFY(f.notifier->shown.isEmpty());  // no reminder at once

        // Counts that keep coming do not push the reminder back.
        f.time->advance(20'000);
        counts(4);
        // 20,000 and 10,000 ms add up to one period since the count of 3. The reminder comes now
        // and uses the latest count, 4; a restart at the second event would have put it off by
        // another 20 seconds.
        f.time->advance(10'000);
        f.deliver();
        QCOMPARE(shownTexts(), QStringList{"Обратите внимание: У вас 4 новых сообщения"});
        counts(5);
        f.time->advance(30'000);
        f.deliver();
        // The noun changes with the number in Russian: "сообщения" for 4, "сообщений" for 5 and
        // "сообщение" for 1, so the three counts cover all three forms.
        QCOMPARE(shownTexts().last(), "Обратите внимание: У вас 5 новых сообщений");
        QCOMPARE(f.badge->calls, QStringList({"3", "4", "5"}));

        counts(0);
        QCOMPARE(f.badge->count, std::nullopt);
        QVERIFY(!desktop->isReminderRunning());
        // Three periods without unread messages bring nothing; the two notifications are those for
        // 4 and 5.
        f.time->advance(90'000);
        f.deliver();
        QCOMPARE(f.notifier->shown.size(), 2);

        counts(1);
        // The count of 1 starts the reminder afresh, so it is due one whole period after that
        // event.
        f.time->advance(30'000);
        f.deliver();
        QCOMPARE(shownTexts().last(), "Обратите внимание: У вас 1 новое сообщение");
    }

    void signOutClearsTheBadgeAndStopsTheReminderForGood() {
        start();
        f.signIn();
        f.app->eventBus().fire(
            ChatCountsUpdatedEvent{fire::Counts(fire::Counts::Data{.unreadMessages = 2}), {}});
        f.deliver();
        f.signOut();
        // The sign-out removes the badge itself, without waiting for a count of 0.
        QCOMPARE(f.badge->calls, QStringList({"2", "removed"}));
        QVERIFY(!desktop->isReminderRunning());
        // A late counts event after the sign-out restarts nothing.
        f.app->eventBus().fire(
            ChatCountsUpdatedEvent{fire::Counts(fire::Counts::Data{.unreadMessages = 2}), {}});
        f.deliver();
        // Two periods, enough to show a reminder that the late event had started again.
        f.time->advance(60'000);
        f.deliver();
        QCOMPARE(f.badge->calls, QStringList({"2", "removed"}));
        QVERIFY(f.notifier->shown.isEmpty());
    }

    void trayMenuFollowsTheStateAndItsItemsAct() {
        start();
        QVERIFY(root->trayAvailable());  // set once the icon is on screen
        // Before the sign-in the menu offers nothing but leaving the application, and the icon is
        // the plain one without a state.
        QCOMPARE(f.tray->labels(), QStringList{"Выход"});
        QCOMPARE(f.tray->icon, DesktopService::getTrayImage());

        f.signIn();
        QCOMPARE(f.tray->labels(), QStringList({"В сети", "Не в сети", "-", "Выйти", "Выход"}));
        QCOMPARE(f.tray->icon, DesktopService::getTrayImage("on"));
        // The item of the current state is checked and disabled, so it cannot be chosen again; the
        // other one stays enabled.
        QVERIFY(f.tray->item("В сети")->checked);
        QVERIFY(!f.tray->item("В сети")->enabled);
        QVERIFY(f.tray->item("Не в сети")->enabled);

        // The click does not change the tray directly: it writes the status to the store, the
        // store announces the changed record, and icon and check marks follow from that.
        f.tray->item("Не в сети")->onClick();
        f.deliver();
        QCOMPARE(f.store->statusWrites, QStringList{"op-7=offline"});
        QCOMPARE(f.tray->icon, DesktopService::getTrayImage("off"));
        QVERIFY(f.tray->item("В сети")->enabled);
        QVERIFY(f.tray->item("Не в сети")->checked);
        QVERIFY(!f.tray->item("Не в сети")->enabled);

        f.tray->item("Выйти")->onClick();
        // The click merely starts the sign-out, which finishes later, so the test waits for the
        // session data to go before it looks at the menu.
        QTRY_COMPARE_WITH_TIMEOUT(f.app->appData(), nullptr, 5000);
        f.deliver();
        QCOMPARE(f.tray->labels(), QStringList{"Выход"});
        QCOMPARE(f.tray->icon, DesktopService::getTrayImage());

        // Switched on first to show that the exit item lifts the close prevention; left on, it
        // would be there to stop the window from closing.
        f.window->setPreventClose(true);
        f.tray->item("Выход")->onClick();
        QCOMPARE(f.window->log.last(), "close");
        QVERIFY(!f.window->isPreventClose());
    }

    void trayClicksOpenTheMenuOrTheWindow() {
        start();
        emit f.tray->clicked();
        QCOMPARE(f.tray->popUps, 1);
        // The two buttons differ: a left click pops up the menu and leaves the window alone, while
        // a right click shows the window and then focuses it.
        emit f.tray->rightClicked();
        QCOMPARE(f.window->log, QStringList({"show", "focus"}));
    }

    void windowTitleByLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("ru") << "ru_RU"
                            << "Parlora Онлайн чат";
        QTest::newRow("en") << "en_US"
                            << "Parlora Online Chat";
        // German stands for a language without a subtitle of its own; the title is then the bare
        // name.
        QTest::newRow("de") << "de_DE"
                            << "Parlora";
    }
    void windowTitleByLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        // The title is already set when start() returns, so no sign-in is needed.
        start(locale);
        QCOMPARE(f.window->title(), title);
    }

    void temporaryFolderIsEmptiedAtStartAndMadeOnDemand() {
        // Does not use start(), which would create the service before the leftover file exists;
        // here the folder has to be filled first.
        QVERIFY(f.setUp());
        Localization::install(QLocale("ru_RU"));
        const QString folder = f.dir->filePath("tmp/parlora_temp");
        QVERIFY(QDir().mkpath(folder));
        QFile leftover(folder + "/pasted.png");
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        // A local object instead of a registered one: it is destroyed at the end of the test,
        // before cleanup() takes away the clock's users and the plug-ins it works with.
        DesktopService service(*f.time, Registry::instance().find<PluginRegistry>(), f.keyValues);
        // The constructor has removed the folder along with the file in it. getTempDir() creates
        // it again when asked, so callers need not do so.
        QVERIFY(!QDir(folder).exists());
        QCOMPARE(service.getTempDir(), folder);
        QVERIFY(QDir(folder).exists());
    }
};

QTEST_GUILESS_MAIN(TstDesktopService)
#include "tst_desktop_service.moc"
