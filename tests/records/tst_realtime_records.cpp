/*
 * Reads realtime database records from JSON, checks each reading rule, and checks that what a
 * record writes can be read back. The table test starts from a minimal valid text for a record,
 * alters one field and compares the result with an expected text or failure; a hash of reader
 * functions turns the record name in a row into the right type. The other tests call the record
 * classes directly for snapshots, display fallbacks, equality, hashing, text output and copying.
 * All readers in the table share one virtual clock, so a date filled in from the clock has a known
 * value. The process must run in the Moscow time zone, which is checked before anything else.
 */
#include <QTest>

#include <functional>

#include "FieldTable.h"
#include "core/infrastructure/firebase/models/Counts.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/infrastructure/firebase/models/Visitor.h"
#include "domains/fast_message/models/FastMessage.h"
#include "support/VirtualTime.h"

using namespace fire;

namespace {

// One clock for the whole program, created on first use and handed out by reference. It starts at
// 2023-11-14T22:13:20Z, which is 1700000000000 in milliseconds, and nothing here moves it. Rows
// that expect 1700000000000 for an unreadable or absent date rely on this exact value.
VirtualTime& testClock() {
    static VirtualTime time(1'700'000'000'000);
    return time;
}

// Every realtime record reader, by record name, giving what the record writes back.

const QHash<QString, RecordReader>& recordReaders() {
    // Built once, on the first call. The names must match those used in the table rows and in
    // minimal(), because the rows carry a record only as text.
    static const QHash<QString, RecordReader> all{
        {"FireChat", readerOf<FireChat>(testClock())},
        {"LastMessage", readerOf<LastMessage>(testClock())},
        {"Message", readerOf<Message>(testClock())},
        {"User", readerOf<User>(testClock())},
        {"UserAlias", readerOf<UserAlias>(testClock())},
        {"Visitor", readerOf<Visitor>(testClock())},
        {"VisitorParam", readerOf<VisitorParam>(testClock())},
        {"FireFastMessage", readerOf<FireFastMessage>(testClock())},
    };
    return all;
}

// The smallest JSON each record reads.
Json minimal(const QString& record) {
    // QHash::value gives a null pointer for a name without an entry, and that cannot be parsed, so
    // a record added to the readers needs a text here too. The texts should hold required fields
    // only: a field that is left out here gets its default, which other tests check.
    static const QHash<QString, const char*> texts{
        {"FireChat", R"({"siteId": 5, "apiId": 120, "widgetId": 7, "visitor": "v1"})"},
        {"LastMessage", R"({"sender": "s1"})"},
        {"Message", R"({"type": "text", "sender": "s1"})"},
        {"User", "{}"},
        {"UserAlias", "{}"},
        {"Visitor", R"({"apiVisitId": 1, "apiVisitorId": 2, "autoInvite": false,
                        "chatKey": "c1", "chatWidgetId": 3, "color": "#fff",
                        "currentUrl": "a.example/page", "hits": 4, "ip": "1.2.3.4",
                        "location": "Moscow", "name": "Guest", "email": "", "online": true,
                        "phone": "", "photo": "", "said": false})"},
        {"VisitorParam", R"({"key": "k", "title": "t", "value": "v"})"},
        {"FireFastMessage", R"({"text": "hi"})"},
    };
    return Json::parse(texts.value(record));
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs before its
// namesake and fills the table, and the namesake then runs once per row.
class TestRealtimeRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails. The zone is
    // checked and not set, so it has to come from the environment that starts the program.
    void initTestCase() {
        // Local times below are written for Moscow (UTC+3, no daylight saving).
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Moscow"));
    }

    // Every reading rule of the realtime records, one field at a time (see FieldTable.h).
    void fieldReading_data() {
        // The columns must exist before the first row is added. Each row then gives the record,
        // the field, the JSON text put in that field and the expected outcome, which is either the
        // value written back or a failure.
        addFieldColumns();

        // Required fields: absent or null fails.
        for (const char* key : {"siteId", "apiId", "widgetId", "visitor"}) {
            // These four keys are the whole minimal chat, so taking out or nulling each in turn
            // shows that none of them can be spared.
            addFieldRow("FireChat", key, kAbsent, "fails");
            addFieldRow("FireChat", key, "null", "fails");
        }
        addFieldRow("LastMessage", "sender", kAbsent, "fails");
        addFieldRow("Message", "sender", "null", "fails");
        addFieldRow("Message", "type", kAbsent, "fails");
        addFieldRow("Message", "type", "null", "fails");
        // Null is refused even where an empty text is accepted: the minimal visitor has "" for
        // email, phone and photo and still reads.
        for (const char* key : {"apiVisitId", "autoInvite", "chatKey", "color", "email", "online",
                                "phone", "photo", "said", "hits"})
            addFieldRow("Visitor", key, "null", "fails");
        addFieldRow("Visitor", "name", kAbsent, "fails");
        addFieldRow("VisitorParam", "title", kAbsent, "fails");
        addFieldRow("FireFastMessage", "text", "null", "fails");

        // Wrong kinds fail the whole record.
        addFieldRow("FireChat", "siteId", R"("5")", "fails");
        addFieldRow("FireChat", "visitor", "12", "fails");
        // One element of the wrong kind spoils the whole list; the good "o1" is not kept on its
        // own.
        addFieldRow("FireChat", "operators", R"(["o1", 2])", "fails");
        addFieldRow("FireChat", "operators", R"("o1")", "fails");
        addFieldRow("FireChat", "noAnswerRequired", "1", "fails");
        addFieldRow("FireChat", "userActivity", R"({"u1": 1})", "fails");
        addFieldRow("FireChat", "userText", "[]", "fails");
        // The content of this field is free, but it has to be an object.
        addFieldRow("FireChat", "externalData", "[]", "fails");
        addFieldRow("FireChat", "lastMessage", R"("hi")", "fails");
        // The part after the colon names the nested record and field where reading stopped, here
        // the sender that an empty last message lacks.
        addFieldRow("FireChat", "lastMessage", "{}", "fails:LastMessage.sender");
        addFieldRow("Message", "sender", "5", "fails");
        addFieldRow("Message", "autoInvitation", "1", "fails");
        addFieldRow("Message", "attributes", "[]", "fails");
        addFieldRow("User", "name", "5", "fails");
        addFieldRow("User", "hasEmail", R"("yes")", "fails");
        addFieldRow("User", "aliases", R"("12")", "fails");
        addFieldRow("User", "aliases", "12", "fails");
        // An alias has to be an object with its own fields. A bare name under a valid numeric key
        // is not taken as a short form.
        addFieldRow("User", "aliases", R"({"12": "Anna"})", "fails");
        addFieldRow("Visitor", "hits", R"("3")", "fails");
        addFieldRow("Visitor", "params", "[1]", "fails");
        addFieldRow("Visitor", "params", R"([{"key": "k", "title": "t"}])",
                    "fails:VisitorParam.value");
        // Inside the value the key must be a number. The same text "15" is accepted as a snapshot
        // key, see fastMessageFromSnapshot.
        addFieldRow("FireFastMessage", "key", R"("15")", "fails");

        // Numbers are truncated toward zero; out of the 64-bit range they fail.
        addFieldRow("FireChat", "siteId", "5.9", "5");
        addFieldRow("FireChat", "unreadCount", "2.5", "2");
        addFieldRow("FireChat", "siteId", "1e300", "fails");
        // The lowest signed 64-bit value is about -9.22e18, so -1e19 lies just below the range.
        addFieldRow("FireChat", "startedAt", "-1e19", "fails");
        // This is 2^64 - 1. It fits an unsigned 64-bit integer but not a signed one, so a reader
        // that cast it without a check would see -1.
        addFieldRow("FireChat", "messagesCount", "18446744073709551615", "fails");
        addFieldRow("Message", "sentAt", "1700000000000.7", "1700000000000");
        addFieldRow("Visitor", "hits", "4.99", "4");
        addFieldRow("LastMessage", "sentAt", "1e300", "fails");
        // Counts stay within 0 to 10^9; beyond, the record is unreadable, not a huge sum.
        addFieldRow("FireChat", "unreadCount", "1000000000", "1000000000");
        // The limit itself is accepted in the row above, and one more is refused, which fixes the
        // bound as inclusive.
        addFieldRow("FireChat", "unreadCount", "1000000001", "fails");
        addFieldRow("FireChat", "unreadCount", "9223372036854775807", "fails");
        addFieldRow("FireChat", "unreadCount", "-1", "fails");
        // Still negative after truncation to -2, so the lower bound of 0 refuses it.
        addFieldRow("FireChat", "messagesCount", "-2.5", "fails");

        // Defaults and leniency.
        addFieldRow("FireChat", "unreadCount", kAbsent, "0");
        addFieldRow("FireChat", "noAnswerRequired", "null", "false");
        // An optional text of the wrong kind is dropped, while the required visitor field fails on
        // a number.
        addFieldRow("FireChat", "robot", "5", "null");
        addFieldRow("FireChat", "robot", R"("r1")", R"("r1")");
        addFieldRow("FireChat", "createdAt", "1700000000000", "1700000000000");
        addFieldRow("FireChat", "createdAt", R"("2023-11-14T22:13:20Z")", "1700000000000");
        // A date without a zone is taken as local time: 01:13:20 in Moscow is 22:13:20 UTC on the
        // day before, the same instant as in the row above.
        addFieldRow("FireChat", "createdAt", R"("2023-11-15 01:13:20")", "1700000000000");
        // A number that is not a whole 64-bit integer is dropped here, not truncated. This differs
        // from sentAt and startedAt, so the date readers must not be merged without thought.
        addFieldRow("FireChat", "createdAt", "1.5", "null");
        addFieldRow("FireChat", "createdAt", "true", "null");
        addFieldRow("FireChat", "createdAt", "18446744073709551615", "null");
        // Text is held to a stricter rule than other kinds: a number or a boolean that makes no
        // date gives null, but text that is no date fails the record.
        addFieldRow("FireChat", "createdAt", R"("soon")", "fails");
        // A container of the wrong kind counts as no value here, while userText and userActivity
        // are stricter. Once it is an object, its values must be booleans, as the row with 1
        // shows.
        addFieldRow("FireChat", "userToNotification", "[]", "null");
        addFieldRow("FireChat", "userToNotification", R"("u1")", "null");
        addFieldRow("FireChat", "userToNotification", R"({"u1": true})", R"({"u1": true})");
        addFieldRow("FireChat", "userToNotification", R"({"u1": 1})", "fails");
        // Free data comes back unchanged, with nested lists and unknown keys kept.
        addFieldRow("FireChat", "externalData", R"({"integrationType": "avito", "n": [1]})",
                    R"({"integrationType": "avito", "n": [1]})");
        // With no date given, the last message gets the current time of the clock. A full message
        // leaves its date empty instead, as messageFromSnapshot checks.
        addFieldRow("LastMessage", "sentAt", kAbsent, "1700000000000");
        // Digits in a text are not parsed, so the clock time is used. The text is one millisecond
        // below the clock time, which makes the two outcomes distinguishable.
        addFieldRow("LastMessage", "sentAt", R"("1699999999999")", "1700000000000");
        // Truncation gives ...999. Rounding up would give 1700000000000, which is also the clock
        // fallback, so this row tells truncation from both.
        addFieldRow("LastMessage", "sentAt", "1699999999999.9", "1699999999999");
        // Only a real boolean true means online. Other kinds count as false and do not fail the
        // record, unlike hasEmail, where a text fails.
        addFieldRow("User", "online", R"("true")", "false");
        addFieldRow("User", "online", "1", "false");
        addFieldRow("User", "online", kAbsent, "false");
        addFieldRow("User", "online", "true", "true");
        // A list in place of the alias object reads as no aliases, whereas a text or a number
        // fails. The result is an empty object, distinct from the null that a null gives.
        addFieldRow("User", "aliases", "[1, 2]", "{}");
        addFieldRow("User", "aliases", "null", "null");
        // Fields an alias lacks are written back as null, so the output has more keys than the
        // input.
        addFieldRow("User", "aliases", R"({"12": {"name": "Anna"}})",
                    R"({"12": {"name": "Anna", "photo": null, "position": null}})");
        // Alias keys are numeric ids, so a key that is not a number fails even when the alias
        // itself is an empty object.
        addFieldRow("User", "aliases", R"({"abc": {}})", "fails");
        // The size may come as a number or as digits in a text; both give the same number. Empty
        // text, a fraction or a unit suffix fails, with no truncation.
        addFieldRow("Message", "size", R"("2048")", "2048");
        addFieldRow("Message", "size", "2048", "2048");
        addFieldRow("Message", "size", R"("")", "fails");
        addFieldRow("Message", "size", "20.5", "fails");
        addFieldRow("Message", "size", R"("2k")", "fails");
        // Attribute values are kept as text: 150 becomes "150", and a null inside the object
        // becomes the word "null". A null in place of the whole object stays null.
        addFieldRow("Message", "attributes", R"({"amount": 150, "title": "Pay", "x": null})",
                    R"({"amount": "150", "title": "Pay", "x": "null"})");
        addFieldRow("Message", "attributes", "null", "null");
        addFieldRow("Visitor", "createdAt", R"("2023-11-14T22:13:20Z")", "1700000000000");
        addFieldRow("Visitor", "lastActiveAt", "12.5", "null");
        addFieldRow("Visitor", "params", R"([{"key": "k", "title": "t", "value": "v"}])",
                    R"([{"key": "k", "title": "t", "value": "v"}])");
        // The operator id accepts an empty text as none and digits as a number, but a fraction
        // fails and is not truncated.
        addFieldRow("FireFastMessage", "userId", R"("")", "null");
        addFieldRow("FireFastMessage", "userId", R"("9")", "9");
        addFieldRow("FireFastMessage", "userId", "4.5", "fails");

        // Enumerations: lenient name matches with fallbacks, strict kinds of a full message.
        addFieldRow("FireChat", "status", R"("Lost")", R"("lost")");
        addFieldRow("FireChat", "status", "3", R"("work")");
        addFieldRow("FireChat", "status", kAbsent, R"("work")");
        addFieldRow("FireChat", "status", R"("archived")", "fails");
        addFieldRow("LastMessage", "type", R"("IMAGE")", R"("image")");
        // An unknown type falls back to text here, although an unknown status in the same record
        // fails.
        addFieldRow("LastMessage", "type", R"("video")", R"("text")");
        addFieldRow("LastMessage", "type", kAbsent, R"("text")");
        addFieldRow("LastMessage", "status", R"("Read")", R"("read")");
        addFieldRow("LastMessage", "status", R"("seen")", "fails");
        addFieldRow("Message", "status", "2", R"("sent")");
        addFieldRow("Message", "type", R"("image")", R"("image")");
        // The type of a full message is matched with letter case, so "Image" is unknown and falls
        // back to text. The same word in a last message would be recognised.
        addFieldRow("Message", "type", R"("Image")", R"("text")");
        addFieldRow("Message", "type", R"("video")", R"("text")");
        addFieldRow("Message", "type", "5", R"("text")");
        // The sub-kind may be absent or null, but once given it must match exactly. There is no
        // fallback, so even "Close_chat" fails.
        addFieldRow("Message", "subType", kAbsent, "null");
        addFieldRow("Message", "subType", "null", "null");
        addFieldRow("Message", "subType", R"("pay_link")", R"("pay_link")");
        addFieldRow("Message", "subType", R"("close_chat")", R"("close_chat")");
        addFieldRow("Message", "subType", R"("Close_chat")", "fails");
        addFieldRow("Message", "subType", "3", "fails");
        addFieldRow("User", "role", R"("Operator")", R"("operator")");
        // A user without a role is a robot. This matters for aliases, which apply to operators.
        addFieldRow("User", "role", kAbsent, R"("robot")");
        addFieldRow("User", "role", R"("admin")", "fails");
        addFieldRow("FireFastMessage", "type", kAbsent, R"("account")");
        addFieldRow("FireFastMessage", "type", R"("USER")", R"("user")");
        addFieldRow("FireFastMessage", "type", R"("global")", "fails");
    }
    // Runs once per row with a fresh minimal record, so a change made for one row cannot leak into
    // the next.
    void fieldReading() {
        QFETCH(QString, record);
        verifyFieldRow(recordReaders().value(record), minimal(record));
    }

    // The whole message is compared, including the order of the listed names. Adding or reordering
    // a kind or sub-kind means updating the text here.
    void messageKindErrorsSayWhatIsSupported() {
        Json json = minimal("Message");
        // A type that is absent fails, while an unknown type is read as text, so the field has to
        // be removed to get this error.
        json.erase("type");
        try {
            Message::fromJson(json);
            QFAIL("a message without type was read");
        } catch (const RecordError& error) {
            QCOMPARE(error.expected(),
                     QStringLiteral("A value must be provided. Supported values: text, joined, "
                                    "left, invitation, file, image, audio, system, crm"));
        }
        json = minimal("Message");
        // A known name with a capital letter: matching is exact, and the error quotes the value as
        // it was given.
        json["subType"] = "Rating";
        try {
            Message::fromJson(json);
            QFAIL("an unknown sub-kind was read");
        } catch (const RecordError& error) {
            QCOMPARE(error.expected(),
                     QStringLiteral("`Rating` is not one of the supported values: introduction, "
                                    "rating, auto_end, close_chat, close_lost_chat, "
                                    "not_require_answer, close_window, open_window, "
                                    "start_download, auto_reply, visitor_blocked, "
                                    "visitor_unblocked, pay_link, text"));
        }
    }

    // The key comes from the snapshot, as the minimal value holds none. The remaining checks pin
    // the defaults: no operators is an empty optional rather than an empty list, and counts are 0.
    void chatFromSnapshot() {
        Json value = minimal("FireChat");
        const FireChat chat = FireChat::fromSnapshot("k1", value, testClock());
        QCOMPARE(chat.key(), std::optional<QString>("k1"));
        QCOMPARE(chat.siteId(), 5);
        QCOMPARE(chat.status(), ChatStatus::work);
        QCOMPARE(chat.operators(), std::nullopt);
        QCOMPARE(chat.unreadCount(), 0);
        QCOMPARE(chat.messagesCount(), 0);
        QVERIFY(!chat.noAnswerRequired() && !chat.visitorBlocked());
        QVERIFY(!chat.lastMessage());
        // The date is taken from the last message, so a chat without one has no date.
        QVERIFY(!chat.lastSentDate());

        // The record's key wins over a "key" inside the value, whatever that holds.
        for (const Json& inner : {Json("other"), Json(5)}) {
            // The 5 is not even text, yet it must not disturb the read, because the snapshot key
            // is the one used.
            value["key"] = inner;
            QCOMPARE(FireChat::fromSnapshot("k1", value, testClock()).key(),
                     std::optional<QString>("k1"));
        }
        // A removed record arrives as null.
        QVERIFY_THROWS_EXCEPTION(RecordError, FireChat::fromSnapshot("k1", Json(), testClock()));
        QVERIFY_THROWS_EXCEPTION(RecordError, Message::fromSnapshot("m1", Json::array()));
        // A user has no required fields, since "{}" reads, so this failure comes from the kind of
        // the value alone.
        QVERIFY_THROWS_EXCEPTION(RecordError, User::fromSnapshot("u1", Json("x")));
    }

    void messageFromSnapshot() {
        const Json value = Json::parse(R"({"type": "text", "sender": "v1", "text": "Hi"})");
        const Message message = Message::fromSnapshot("m1", value);
        QCOMPARE(message.key(), std::optional<QString>("m1"));
        // Status falls back to sent, but the absent sub-kind and date stay empty. No clock is
        // passed for a message.
        QCOMPARE(message.status(), MessageStatus::sent);
        QCOMPARE(message.subType(), std::nullopt);
        QCOMPARE(message.sentAt(), std::nullopt);
        QCOMPARE(message.text(), std::optional<QString>("Hi"));
    }

    void lastSentDateIsLocal() {
        Json json = minimal("FireChat");
        // The date is given, so the clock plays no part. The hour checked below depends on the
        // time zone verified in initTestCase.
        json["lastMessage"] = Json::parse(R"({"sender": "v1", "sentAt": 1700000000000})");
        const auto date = FireChat::fromJson(json).lastSentDate();
        QVERIFY(date);
        QCOMPARE(date->toMSecsSinceEpoch(), 1700000000000);
        QCOMPARE(date->timeSpec(), Qt::LocalTime);
        QCOMPARE(date->time().hour(), 1);  // 22:13 UTC is 01:13 in Moscow
    }

    void visitorChatCreatedKeyIsCyrillic() {
        // The second letter group starts with a two-byte character that looks like a Latin C. The
        // escape \xA1 ends there because r is not a hex digit; a letter from a to f after it would
        // be swallowed into the escape.
        const char cyrillic[] = "chat\xD0\xA1reated";  // U+0421 in UTF-8
        Json json = minimal("Visitor");
        json["chatCreated"] = true;  // Latin C: not the server's key
        QCOMPARE(Visitor::fromJson(json).chatCreated(), false);
        // Both keys are now present and hold true, and the value read changes from false to true
        // because of the Cyrillic one.
        json[cyrillic] = true;
        const Visitor visitor = Visitor::fromJson(json);
        QCOMPARE(visitor.chatCreated(), true);

        const Json written = visitor.toJson();
        QVERIFY(written.contains(cyrillic));
        QVERIFY(!written.contains("chatCreated"));
        // The text form spells the name with a Latin C, unlike the JSON key. The two spellings
        // must not be unified.
        QVERIFY(visitor.toString().contains(QLatin1String(", chatCreated: true,")));
    }

    void fastMessageFromSnapshot_data() {
        QTest::addColumn<QString>("key");
        // A negative number can mark failure because no row expects a negative key.
        QTest::addColumn<qint64>("expected");  // -1: the read fails
        QTest::newRow("numeric key wins") << "15" << qint64(15);
        // An empty snapshot key gives 0; it neither fails nor falls back to the 99 inside the
        // value.
        QTest::newRow("empty key") << "" << qint64(0);
        QTest::newRow("key abc") << "abc" << qint64(-1);
    }
    void fastMessageFromSnapshot() {
        QFETCH(QString, key);
        QFETCH(qint64, expected);
        // The 99 differs from every expected key, so a reader that took the key from the value
        // would be noticed.
        const Json value = Json::parse(R"({"key": 99, "text": "Thanks!"})");
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(RecordError, FireFastMessage::fromSnapshot(key, value));
            // Without this return the comparison below would read the same bad key again and throw
            // out of the test.
            return;
        }
        QCOMPARE(FireFastMessage::fromSnapshot(key, value).key(), std::optional(expected));
    }

    void fastMessageConversions_data() {
        QTest::addColumn<qint64>("restType");
        QTest::addColumn<bool>("hasSite");
        QTest::addColumn<FastMessageType>("scope");
        // REST type 1 decides the user scope even though a site is set. With type 0 the site
        // decides: present gives the site scope, absent the account scope.
        QTest::newRow("own reply with a site") << qint64(1) << true << FastMessageType::user;
        QTest::newRow("site reply") << qint64(0) << true << FastMessageType::site;
        QTest::newRow("account reply") << qint64(0) << false << FastMessageType::account;
    }
    void fastMessageConversions() {
        QFETCH(qint64, restType);
        QFETCH(bool, hasSite);
        QFETCH(FastMessageType, scope);
        const api::FastMessage rest({.id = 4,
                                     .siteId = hasSite ? std::optional<qint64>(8) : std::nullopt,
                                     .userId = 3,
                                     .accountId = 2,
                                     .type = restType,
                                     .message = "Hello"});
        // Id, site and text are carried over. The account 2 and the operator 3 are set in the
        // source so that their absence in the result proves they are dropped.
        const FireFastMessage live = FireFastMessage::fromFastMessage(rest);
        QCOMPARE(live.type(), scope);
        QCOMPARE(live.key(), std::optional<qint64>(4));
        QCOMPARE(live.siteId(), rest.siteId());
        QCOMPARE(live.text(), QStringLiteral("Hello"));
        QCOMPARE(live.accountId(), std::nullopt);
        QCOMPARE(live.userId(), std::nullopt);

        // And back: the scope decides the REST type; the operator is not carried.
        const api::FastMessage back = api::FastMessage::fromFireMessage(live);
        // Site and account both map to 0, so only the site id tells them apart after the way back.
        QCOMPARE(back.type(), scope == FastMessageType::user ? 1 : 0);
        QCOMPARE(back.id(), std::optional<qint64>(4));
        QCOMPARE(back.userId(), std::nullopt);
        QCOMPARE(back.message(), QStringLiteral("Hello"));
    }

    // Alias 12 has a name and a photo, alias 14 only an empty photo, and there is no alias 13.
    // Each lookup falls back field by field to the user's own value.
    void userDisplay() {
        const Json json = Json::parse(R"({
            "role": "operator", "name": "Anna", "photo": "own.png", "position": "Support",
            "aliases": {"12": {"name": "Ann", "photo": "alias.png"},
                        "14": {"photo": ""}}
        })");
        const User op = User::fromJson(json);
        QCOMPARE(op.getUserPhoto("nophoto.png", 12), QStringLiteral("alias.png"));
        QCOMPARE(op.getUserPhoto("nophoto.png", 13), QStringLiteral("own.png"));
        QCOMPARE(op.getUserPhoto("nophoto.png"), QStringLiteral("own.png"));
        // QString treats null and empty as equal, so this accepts either. What matters is that
        // neither own.png nor the placeholder is returned.
        QCOMPARE(op.getUserPhoto("nophoto.png", 14), QString());  // an empty alias photo counts
        QCOMPARE(op.getUserName(12), QStringLiteral("Ann"));
        // Alias 14 has no name, so the user's own name is used although the alias exists.
        QCOMPARE(op.getUserName(14), QStringLiteral("Anna"));
        QCOMPARE(op.getUserName(), QStringLiteral("Anna"));
        QCOMPARE(op.getPositionName(12), QStringLiteral("Support"));

        // Aliases belong to operators only.
        Json visitorJson = json;
        // The aliases stay in the JSON, so only the role explains why alias 12 no longer applies.
        visitorJson["role"] = "visitor";
        const User visitor = User::fromJson(visitorJson);
        QCOMPARE(visitor.getUserPhoto("nophoto.png", 12), QStringLiteral("own.png"));
        QCOMPARE(visitor.getUserName(12), QStringLiteral("Anna"));

        for (const char* photo : {"false", ""}) {
            // The word "false" as text counts as no photo, just like an empty text, and the
            // caller's placeholder is returned.
            Json noPhoto = json;
            noPhoto["photo"] = photo;
            QCOMPARE(User::fromJson(noPhoto).getUserPhoto("nophoto.png"),
                     QStringLiteral("nophoto.png"));
        }
        QCOMPARE(User::fromJson(Json::object()).getUserPhoto("nophoto.png"),
                 QStringLiteral("nophoto.png"));
        QCOMPARE(User::fromJson(Json::parse(R"({"role": "operator"})")).getPositionName(12),
                 QString());
        QCOMPARE(User::fromJson(Json::object()).getUserName(), QString());
    }

    // A sub-type that is not empty wins over the type. An empty text counts as absent, so two
    // empty texts give no value rather than an empty one.
    void integrationType() {
        const auto of = [](const char* text) {
            return User::fromJson(Json::parse(text)).getIntegrationType();
        };
        QCOMPARE(of(R"({"integrationType": "telegram", "integrationSubType": ""})"),
                 std::optional<QString>("telegram"));
        QCOMPARE(of(R"({"integrationType": "avito", "integrationSubType": "avito_pro"})"),
                 std::optional<QString>("avito_pro"));
        QCOMPARE(of(R"({"integrationType": "", "integrationSubType": ""})"), std::nullopt);
        QCOMPARE(of("{}"), std::nullopt);
    }

    void visitorPhoto() {
        Json json = minimal("Visitor");
        // The minimal visitor has an empty photo, which leads to the placeholder.
        QCOMPARE(Visitor::fromJson(json).getPhoto("nophoto.png"), QStringLiteral("nophoto.png"));
        json["photo"] = "v.png";
        QCOMPARE(Visitor::fromJson(json).getPhoto("nophoto.png"), QStringLiteral("v.png"));
    }

    // Records read from equal JSON (keys in another order) are equal and hash alike; one changed
    // value makes them unequal.
    void equalityAndHash_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("reordered");
        QTest::addColumn<QString>("changed");
        // The reordered text also writes x as 1.0, so equal numbers of different JSON kinds must
        // compare and hash alike. The changed text only swaps the two operators, which shows that
        // list order counts. The date in the last message is given, so no clock value enters the
        // comparison.
        QTest::newRow("chat")
            << "FireChat"
            << R"({"key": "k1", "siteId": 5, "apiId": 1, "widgetId": 7, "visitor": "v",
                   "operators": ["a", "b"], "userActivity": {"a": "typing", "b": "idle"},
                   "lastMessage": {"sender": "v", "sentAt": 5, "text": "hi"},
                   "externalData": {"x": 1, "y": {"z": [1, 2]}}})"
            << R"({"externalData": {"y": {"z": [1, 2]}, "x": 1.0},
                   "userActivity": {"b": "idle", "a": "typing"}, "operators": ["a", "b"],
                   "visitor": "v", "widgetId": 7, "apiId": 1, "siteId": 5, "key": "k1",
                   "lastMessage": {"text": "hi", "sentAt": 5, "sender": "v"}})"
            << R"({"key": "k1", "siteId": 5, "apiId": 1, "widgetId": 7, "visitor": "v",
                   "operators": ["b", "a"], "userActivity": {"a": "typing", "b": "idle"},
                   "lastMessage": {"sender": "v", "sentAt": 5, "text": "hi"},
                   "externalData": {"x": 1, "y": {"z": [1, 2]}}})";
        // The amount is the number 1 in one text and "1" in the other. They are equal because
        // attributes are stored as text.
        QTest::newRow("message")
            << "Message"
            << R"({"type": "system", "sender": "r", "attributes": {"amount": 1, "title": "t"}})"
            << R"({"attributes": {"title": "t", "amount": "1"}, "sender": "r", "type": "system"})"
            << R"({"type": "system", "sender": "r", "attributes": {"amount": 2, "title": "t"}})";
        QTest::newRow("user")
            << "User"
            << R"({"key": "u", "role": "operator", "aliases": {"1": {"name": "A"}, "2": {}}})"
            << R"({"aliases": {"2": {}, "1": {"name": "A"}}, "role": "operator", "key": "u"})"
            << R"({"key": "u", "role": "operator", "aliases": {"1": {"name": "B"}, "2": {}}})";
        // The order of keys inside a parameter does not matter, but the order of the parameters
        // does: the changed text holds the same two, swapped.
        QTest::newRow("visitor") << "Visitor"
                                 << R"({"params": [{"key": "a", "title": "A", "value": "1"},
                              {"key": "b", "title": "B", "value": "2"}]})"
                                 << R"({"params": [{"value": "1", "title": "A", "key": "a"},
                              {"key": "b", "title": "B", "value": "2"}]})"
                                 << R"({"params": [{"key": "b", "title": "B", "value": "2"},
                              {"key": "a", "title": "A", "value": "1"}]})";
    }
    void equalityAndHash() {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QString, reordered);
        QFETCH(QString, changed);
        // Lays the row's fields over the minimal record, so a row can leave out required fields,
        // as the visitor row does. A nested object replaces the old one whole.
        const auto read = [&](const QString& text) {
            Json merged = minimal(record);
            // Named on purpose: items() refers to the object it is called on, and a temporary
            // could be gone before the loop body runs.
            const Json given = Json::parse(text.toStdString());
            for (const auto& [key, value] : given.items()) merged[key] = value;
            return merged;
        };
        // The argument only carries the record type; its value is not used. A failing check
        // returns from this lambda and not from the test, which is harmless as long as nothing
        // follows the call.
        const auto check = [&](auto tag) {
            using R = decltype(tag);
            const R a = R::fromJson(read(json));
            const R b = R::fromJson(read(reordered));
            const R c = R::fromJson(read(changed));
            QVERIFY(a == b);
            // The seed must be the same on both sides, since the seed is part of the hash.
            QCOMPARE(qHash(a, 7), qHash(b, 7));
            QVERIFY(a != c);
            // Stricter than hashing requires, as unequal values may share a hash. A change to the
            // hash function could fail here while equality is still right.
            QVERIFY(qHash(a, 7) != qHash(c, 7));
        };
        // The row holds the type as text, so it is mapped to a class here. The last branch takes
        // whatever is left, so a row for another record needs its own branch.
        if (record == QLatin1String("FireChat"))
            check(FireChat());
        else if (record == QLatin1String("Message"))
            check(Message());
        else if (record == QLatin1String("User"))
            check(User());
        else
            check(Visitor());
    }

    // What a record writes, it reads back as an equal record, with every key in field order.
    void writeThenRead() {
        // All twenty chat fields are given, with values that differ from the defaults checked
        // elsewhere, so a field lost in writing or reading would make the records unequal.
        const Json chatJson = Json::parse(R"({
            "key": "k1", "siteId": 5, "apiId": 120, "widgetId": 7, "visitor": "v1",
            "robot": "r1", "link": "x.example/chat", "status": "auto_ended", "operators": ["o1"],
            "createdAt": "2023-11-14T22:13:20Z", "startedAt": 5, "userActivity": {"o1": "typing"},
            "userText": {"v1": "hel"}, "userToNotification": {"o2": true},
            "noAnswerRequired": true,
            "lastMessage": {"key": "m", "sender": "v1", "sentAt": 9, "status": "read",
                            "text": "hi", "target": "o2", "type": "invitation"},
            "unreadCount": 2, "messagesCount": 3, "visitorBlocked": true,
            "externalData": {"integrationType": "avito"}})");
        const FireChat chat = FireChat::fromJson(chatJson);
        QCOMPARE(FireChat::fromJson(chat.toJson()), chat);
        QStringList keys;
        // Kept in a variable because the loop below refers into it.
        const Json written = chat.toJson();
        for (const auto& [key, value] : written.items()) keys.append(QString::fromStdString(key));
        QCOMPARE(keys, QStringList({"key",
                                    "siteId",
                                    "apiId",
                                    "widgetId",
                                    "visitor",
                                    "robot",
                                    "link",
                                    "status",
                                    "operators",
                                    "createdAt",
                                    "startedAt",
                                    "userActivity",
                                    "userText",
                                    "userToNotification",
                                    "noAnswerRequired",
                                    "lastMessage",
                                    "unreadCount",
                                    "messagesCount",
                                    "visitorBlocked",
                                    "externalData"}));
        // The date came in as text and goes out as milliseconds, so the JSON differs from the
        // input although the record read back is equal.
        QVERIFY(chat.toJson().at("createdAt") == Json(1700000000000));
        QVERIFY(chat.toString().startsWith(
            QLatin1String("FireChat(key: k1, siteId: 5, apiId: 120, widgetId: 7, visitor: v1, "
                          "robot: r1, link: x.example/chat, status: ChatStatus.auto_ended, "
                          "operators: [o1], createdAt: 1700000000000")));
        // A nested record prints in its own text form, and enumeration values carry their type
        // name.
        QVERIFY(chat.toString().contains(
            QLatin1String("lastMessage: LastMessage(key: m, sender: v1, sentAt: 9, "
                          "status: MessageStatus.read, text: hi, target: o2, "
                          "type: MessageType.invitation)")));

        const Json messageJson = Json::parse(R"({
            "id": 3, "key": "m1", "type": "system", "subType": "pay_link", "sender": "r",
            "sentAt": 1, "status": "delivered", "text": "t", "preview": "p", "url": "u",
            "target": "o", "filename": "f", "icon": "i", "size": 10, "autoInvitation": false,
            "attributes": {"title": "Pay"}})");
        const Message message = Message::fromJson(messageJson);
        QCOMPARE(Message::fromJson(message.toJson()), message);
        // One key for each of the sixteen input fields. The cast gives both sides the same type,
        // which QCOMPARE needs.
        QCOMPARE(message.toJson().size(), std::size_t(16));
        QVERIFY(message.toString().startsWith(QLatin1String("Message(id: 3, key: m1, ")));

        const Json userJson = Json::parse(R"({
            "key": "u1", "apiId": 1, "apiVisitId": 2, "apiVisitorId": 3, "lastActiveAt": 4,
            "role": "visitor", "name": "n", "photo": "p", "position": "s", "online": true,
            "hasEmail": true, "visitUrl": "v", "integrationType": "t", "integrationSubType": "s",
            "reauth": false, "aliases": {"7": {"name": "a", "photo": "b", "position": "c"}}})");
        const User user = User::fromJson(userJson);
        QCOMPARE(User::fromJson(user.toJson()), user);
        QCOMPARE(user.toJson().size(), std::size_t(16));
        // Alias ids are numbers in the record but have to become text again as JSON keys.
        QCOMPARE(user.toJson().at("aliases").begin().key(), std::string("7"));

        Json visitorJson = minimal("Visitor");
        visitorJson["createdAt"] = "2023-11-14T22:13:20Z";
        visitorJson["params"] = Json::parse(R"([{"key": "k", "title": "t", "value": "v"}])");
        const Visitor visitor = Visitor::fromJson(visitorJson);
        QCOMPARE(Visitor::fromJson(visitor.toJson()), visitor);
        QVERIFY(visitor.toString().startsWith(QLatin1String("Visitor(apiVisitId: 1, ")));

        const FireFastMessage reply =
            FireFastMessage::fromJson(Json::parse(R"({"key": 1, "type": "site", "text": "t"})"));
        QCOMPARE(FireFastMessage::fromJson(reply.toJson()), reply);
        // Empty ids are written as null instead of being left out, so the set and order of keys is
        // fixed. The round trip above shows that these nulls are read as empty again.
        QCOMPARE(QString::fromStdString(reply.toJson().dump()),
                 QStringLiteral(R"({"key":1,"accountId":null,"userId":null,"siteId":null,)"
                                R"("type":"site","text":"t"})"));
    }

    void counts() {
        const Counts zero;
        QCOMPARE(QString::fromStdString(zero.toJson().dump()),
                 QStringLiteral(R"({"my":0,"others":0,"lost":0,"unreadMessages":0,"visitors":0})"));
        QCOMPARE(
            zero.toString(),
            QStringLiteral("Counts(my: 0, others: 0, lost: 0, unreadMessages: 0, visitors: 0)"));
        // The function receives a data object to edit, and the result is a new record. The last
        // check of this test confirms that the source still has 0 visitors.
        const Counts some = zero.copyWith([](Counts::Data& d) { d.visitors = 4; });
        QCOMPARE(some.visitors(), 4);
        QCOMPARE(some.my(), 0);
        QVERIFY(some != zero);
        QCOMPARE(zero.visitors(), 0);
    }

    void copyWithChangesOnlyWhatIsGiven() {
        const FireChat chat = FireChat::fromJson(minimal("FireChat"));
        const FireChat blocked = chat.copyWith([](FireChat::Data& d) { d.visitorBlocked = true; });
        QVERIFY(blocked.visitorBlocked());
        QVERIFY(!chat.visitorBlocked());
        // Setting the one field back gives a record equal to the first, so copying touched nothing
        // else that equality sees.
        QCOMPARE(blocked.copyWith([](FireChat::Data& d) { d.visitorBlocked = false; }), chat);
    }
};

// Runs the tests on a core application, without a GUI. The generated moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRealtimeRecords)
#include "tst_realtime_records.moc"
