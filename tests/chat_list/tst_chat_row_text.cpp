/*
 * Checks the texts and flags that a chat row shows, first from the ChatRowText functions and then
 * through the roles of ChatListModel. Time is passed in as the fixed kNow, so waiting and creation
 * times do not depend on when the tests run. Names and photos are looked up in a store made afresh
 * by each test that needs one. Slots ending in _data supply the rows for the slot of the same
 * name, which runs once per row.
 */
#include <QAbstractItemModelTester>
#include <QTest>

#include "ChatListFixtures.h"
#include "core/language/LocaleKeys.h"
#include "core/language/Localization.h"
#include "screens_desktop/chat/list/ChatRowText.h"
#include "screens_desktop/chat/list/models/ChatListModel.h"

using namespace listfixtures;

namespace {
constexpr qint64 kMinute = 60'000;

// A chat whose last message, from the default sender of Last, is ageMs old at kNow; a negative age
// puts the message in the future. copyWith() hands the lambda the data of a copy to change.
fire::FireChat visitorWrote(qint64 ageMs, bool noAnswerRequired = false) {
    return withLast(chat({.key = "c", .operators = QStringList{kMe}}), Last{.sentAt = kNow - ageMs})
        .copyWith([&](auto& d) { d.noAnswerRequired = noAnswerRequired; });
}
}  // namespace

// Lets Last travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace, with the full type name, and before the first use.
Q_DECLARE_METATYPE(listfixtures::Last)

class TstChatRowText : public QObject {
    Q_OBJECT

private slots:
    // The expected English texts below depend on this locale, so it is installed once before the
    // first test.
    void initTestCase() { Localization::install(QLocale("en_US")); }

    void waitingTime_data() {
        QTest::addColumn<fire::FireChat>("chat");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("expected");

        // 59,999 ms is one millisecond short of a full minute, so there is no text yet; the 60,000
        // ms row gives the first one.
        QTest::newRow("under a minute") << visitorWrote(59'999) << false << "";
        QTest::newRow("in the future") << visitorWrote(-5 * kMinute) << false << "";
        QTest::newRow("1 minute") << visitorWrote(kMinute) << false << "1 min. ago";
        // Minutes are cut, not rounded: 59 min 59 s stays at 59 and does not become an hour.
        QTest::newRow("59 minutes")
            << visitorWrote(59 * kMinute + 59'000) << false << "59 min. ago";
        QTest::newRow("60 minutes") << visitorWrote(60 * kMinute) << false << "1 hr. ago";
        QTest::newRow("89 minutes") << visitorWrote(89 * kMinute) << false << "1 hr. ago";
        // Hours are rounded, unlike minutes: 89 / 60 = 1.48 gives 1, while 90 / 60 = 1.5 gives 2.
        QTest::newRow("90 minutes: halves round up")
            << visitorWrote(90 * kMinute) << false << "2 hr. ago";
        QTest::newRow("40 minutes") << visitorWrote(40 * kMinute) << false << "40 min. ago";
        // Ten minutes would normally give a text. In this row the flag suppresses it, in the next
        // one history mode does.
        QTest::newRow("no answer required") << visitorWrote(10 * kMinute, true) << false << "";
        QTest::newRow("history mode") << visitorWrote(10 * kMinute) << true << "";
        // The waiting time counts for a visitor left without a reply, so an operator's last
        // message gives none.
        QTest::newRow("operator wrote last")
            << withLast(chat({.key = "c"}), Last{.sender = kMe, .sentAt = kNow - 10 * kMinute})
            << false << "";
        QTest::newRow("no last message")
            << withLast(chat({.key = "c"}), std::nullopt) << false << "";
    }

    void waitingTime() {
        QFETCH(fire::FireChat, chat);
        QFETCH(bool, history);
        QFETCH(QString, expected);
        QCOMPARE(ChatRowText::waitingText(chat, kNow, history), expected);
    }

    void lastMessage_data() {
        QTest::addColumn<Last>("last");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<bool>("unreadByVisitor");

        // A default Last is the visitor's text "hello"; the other rows override just the fields
        // they are about.
        QTest::newRow("visitor text") << Last{} << false << "text"
                                      << "hello" << false << false;
        QTest::newRow("operator text not read yet")
            << Last{.sender = kMe, .status = MessageStatus::delivered} << false << "text"
            << "hello" << true << true;
        QTest::newRow("operator text read")
            << Last{.sender = kMe, .status = MessageStatus::read} << false << "text"
            << "hello" << true << false;
        // The default status is one that counts as not read, as the "joined" row shows by
        // expecting true with it. Here history mode alone turns the flag off, while the avatar
        // stays.
        QTest::newRow("operator text in history: no box") << Last{.sender = kMe} << true << "text"
                                                          << "hello" << true << false;
        QTest::newRow("joined") << Last{.sender = kMe, .type = MessageType::joined} << false
                                << "text"
                                << "op-me name joined the chat" << true << true;
        // "ghost" is not a user of the store: the name is left out, the phrase stands alone in
        // lower case, and there is no avatar.
        QTest::newRow("left by someone unknown")
            << Last{.sender = "ghost", .type = MessageType::left} << false << "text"
            << LocaleKeys::disconnectedFromChat().toLower() << false << false;
        // The invitation names the invited user, not the sender. The robot's photo is shown, yet
        // its message is not marked as unread by the visitor.
        QTest::newRow("invitation by the robot")
            << Last{.sender = "robot", .type = MessageType::invitation, .target = kColleague}
            << false << "text"
            << "op-colleague name, please join the chat" << true << false;
        // When the target cannot be found, the name goes together with its comma, leaving a plain
        // request.
        QTest::newRow("invitation of someone unknown")
            << Last{.sender = "visitor-1", .type = MessageType::invitation, .target = "ghost"}
            << false << "text"
            << "please join the chat" << false << false;
        QTest::newRow("file") << Last{.type = MessageType::file} << false << "file"
                              << LocaleKeys::file() << false << false;
        QTest::newRow("image") << Last{.type = MessageType::image} << false << "image"
                               << LocaleKeys::image() << false << false;
        QTest::newRow("audio") << Last{.type = MessageType::audio} << false << "audio"
                               << LocaleKeys::audio() << false << false;
        QTest::newRow("system: nothing") << Last{.type = MessageType::system} << false << "none"
                                         << "" << false << false;
        QTest::newRow("crm") << Last{.sender = kMe,
                                     .type = MessageType::crm,
                                     .status = MessageStatus::read}
                             << false << "text" << LocaleKeys::chatSentToCrm() << true << false;
    }

    void lastMessage() {
        QFETCH(Last, last);
        QFETCH(bool, history);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, avatar);
        QFETCH(bool, unreadByVisitor);

        LiveStore store;
        // Needed by the invitation row, which expects a photo for this sender.
        store.db->createUser(user("robot", true, UserRole::robot));
        const auto info =
            ChatRowText::lastMessage(withLast(chat({.key = "c"}), last), *store.db, history);
        QCOMPARE(info.kind, kind);
        QCOMPARE(info.text, text);
        // The column says whether there is a photo at all; its value is not compared.
        QCOMPARE(!info.senderPhoto.isEmpty(), avatar);
        QCOMPARE(info.unreadByVisitor, unreadByVisitor);
    }

    void activityLine() {
        LiveStore store;
        // Both maps are keyed by user: the first tells what the user is doing, "text" or "file",
        // the second holds what has been typed so far.
        const auto typing = [](OrderedMap<QString, QString> activity,
                               OrderedMap<QString, QString> text = {}) {
            return chat({.key = "c"}).copyWith([&](auto& d) {
                d.userActivity = activity;
                d.userText = text;
            });
        };
        const auto line = [&](const fire::FireChat& chat, bool history = false) {
            return ChatRowText::activityText(chat, *store.db, kMe, history);
        };
        OrderedMap<QString, QString> visitorTypes;
        visitorTypes.insert("visitor-1", "text");
        OrderedMap<QString, QString> typed;
        typed.insert("visitor-1", "where is");
        QCOMPARE(line(typing(visitorTypes, typed)),
                 std::optional<QString>("visitor-1 name is typing: where is ..."));
        // Without typed text the line ends after "is typing", with no colon or dots.
        QCOMPARE(line(typing(visitorTypes)), std::optional<QString>("visitor-1 name is typing"));
        QCOMPARE(line(typing(visitorTypes), true), std::nullopt);

        OrderedMap<QString, QString> onlyMe;
        onlyMe.insert(kMe, "text");
        // The operator's own activity is never reported back, so with no one else active there is
        // no line.
        QCOMPARE(line(typing(onlyMe)), std::nullopt);

        // My entry is inserted first on purpose: it must be skipped and the search carried on to
        // the colleague, not ended there.
        OrderedMap<QString, QString> meThenFile;
        meThenFile.insert(kMe, "text");
        meThenFile.insert(kColleague, "file");
        QCOMPARE(line(typing(meThenFile)),
                 std::optional<QString>("op-colleague name " + LocaleKeys::sendingFile()));

        // An entry with an empty activity gives an empty line, which differs from nullopt, the
        // result when there is no line at all.
        OrderedMap<QString, QString> stopped;
        stopped.insert("visitor-1", QString());
        QCOMPARE(line(typing(stopped)), std::optional<QString>(QString()));
    }

    // The creation time under the visitor's name, in the interface language with day words.
    // Now is 15 November 2023, 01:13 in Moscow.
    void createdText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("createdAt");
        QTest::addColumn<QString>("expected");

        // The type is qint64 because the offsets outgrow 32 bits: 30 days are 2,592,000,000 ms,
        // above the int limit of 2,147,483,647.
        constexpr qint64 hour = 60 * kMinute;
        QTest::newRow("ru today") << "ru" << kNow - hour << "сегодня в 00:13";
        // Day words follow the calendar date, not the hours passed: one hour before 01:13 is still
        // the same day, two hours before is 23:13 of the day before.
        QTest::newRow("ru yesterday") << "ru" << kNow - 2 * hour << "вчера в 23:13";
        QTest::newRow("ru this year") << "ru" << kNow - 30 * 24 * hour << "16 октября в 01:13";
        QTest::newRow("en today") << "en" << kNow - hour << "today 00:13";
        // 400 days back is 365 to 15 November 2022 and 35 more to 11 October. The year is printed
        // because it differs from the current one.
        QTest::newRow("en earlier year")
            << "en" << kNow - 400 * 24 * hour << "11 October 2022 01:13";
    }

    void createdText() {
        QFETCH(QString, language);
        QFETCH(qint64, createdAt);
        QFETCH(QString, expected);
        const auto created = chat({.key = "c"}).copyWith([&](auto& d) { d.createdAt = createdAt; });
        // "Now" is converted to the local time zone, so the expected hours hold when that zone is
        // Moscow's.
        const DateContext context{language, QLocale(language),
                                  QDateTime::fromMSecsSinceEpoch(kNow).toLocalTime()};
        QCOMPARE(ChatRowText::createdText(created, context), expected);
        // A chat with no creation time set gives an empty text, not a date from the start of the
        // epoch.
        QCOMPARE(ChatRowText::createdText(chat({.key = "c"}), context), QString());
    }

    // The row's creation time follows the model's clock.
    void createdTextOfARow() {
        LiveStore store;
        // The model takes the current user and the time as functions, so the test fixes both. One
        // minute before 01:13 gives 01:12. The day word is expected in Russian although en_US is
        // installed above.
        ChatListModel model(
            false, [] { return kMe; }, [] { return kNow; });
        model.setStore(store.db.get());
        model.setChats(
            {chat({.key = "c"}).copyWith([](auto& d) { d.createdAt = kNow - kMinute; })});
        QCOMPARE(model.data(model.index(0), ChatListModel::CreatedTextRole).toString(),
                 QString("сегодня в 01:12"));
    }

    // The history mode of the shared row: message count whole, a status badge, no unread
    // badge, no highlight, no waiting time, nobody dimmed.
    void historyAndListRows() {
        LiveStore store;
        store.db->updateUserData(user(kColleague, false, UserRole::operator_));
        // One chat serves both modes: 12 messages with 3 unread, a last message five minutes old,
        // and two operators, of whom "ghost" is not in the store.
        const auto chat12 = withLast(chat({.key = "c",
                                           .status = ChatStatus::lost,
                                           .operators = QStringList{kColleague, "ghost"},
                                           .unread = 3}),
                                     Last{.sentAt = kNow - 5 * kMinute})
                                .copyWith([](auto& d) { d.messagesCount = 12; });
        for (const bool history : {false, true}) {
            ChatListModel model(
                history, [] { return kMe; }, [] { return kNow; });
            // Attached while the model is still empty, so that the tester also watches the changes
            // made by setStore() and setChats().
            QAbstractItemModelTester tester(&model,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            model.setStore(store.db.get());
            model.setChats({chat12});
            const auto at = [&](int role) {
                return model.data(model.index(0), role);
            };
            QCOMPARE(at(ChatListModel::UnreadBadgeRole).toString(), history ? "" : "+3");
            // The list splits the count between two badges, 12 - 3 = 9 beside "+3"; history shows
            // all 12 in one.
            QCOMPARE(at(ChatListModel::MessagesBadgeRole).toInt(), history ? 12 : 9);
            QCOMPARE(at(ChatListModel::HighlightedRole).toBool(), !history);
            QCOMPARE(at(ChatListModel::StatusTextRole).toString(),
                     history ? LocaleKeys::missed() : QString());
            QCOMPARE(at(ChatListModel::WaitingTextRole).toString().isEmpty(), history);
            const QVariantList operators = at(ChatListModel::OperatorsRole).toList();
            // An operator missing from the store keeps a place in the list and is marked as not
            // known.
            QCOMPARE(operators.size(), 2);
            QCOMPARE(operators.at(0).toMap().value("dimmed").toBool(), !history);
            QCOMPARE(operators.at(1).toMap().value("known").toBool(), false);
        }
    }
};

// A core application is enough here, as no window or item is created.
QTEST_GUILESS_MAIN(TstChatRowText)
#include "tst_chat_row_text.moc"
