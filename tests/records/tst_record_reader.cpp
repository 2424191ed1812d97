/*
 * Checks the building blocks that turn JSON text into record values: containers, number and date
 * reading, text decoding and sharing, parsing, and enum names. Many tests are tables: a `_data`
 * slot adds columns and rows, then Qt Test runs the slot of the same name once per row, and that
 * slot picks up its row with QFETCH. Expected results are either fixed values or come from a
 * reference, such as Qt's UTF-8 decoder or Json::parse. The local date-time rows depend on the
 * process time zone, which is checked before the first test runs. Whether two reads share one text
 * depends on the TextPool alive at that moment.
 */
#include <QTest>

#include "core/infrastructure/firebase/models/Enums.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/DateTimeText.h"
#include "core/util/records/JsonParse.h"
#include "core/util/records/JsonReader.h"
#include "core/util/records/ModelHelpers.h"
#include "core/util/records/RareOptional.h"
#include "core/util/records/TextPool.h"

#include <string>
#include <vector>

namespace {

// Runs `read` on the JSON text `value` ("<absent>" for a missing key) as the field "f" of a
// record "R"; gives the result written as JSON, or "fails" when the read raises RecordError.
template <class Read>
QString readAs(const QString& value, Read read) {
    // Absence is told apart from JSON null: an absent key reaches the reader as a null pointer,
    // while the text "null" arrives as a pointer to a null value.
    const bool absent = value == QLatin1String("<absent>");
    // Parsed outside the try block, so a mistyped test value surfaces as a parse error and is not
    // mistaken for a read that "fails".
    const Json json = absent ? Json() : Json::parse(value.toStdString());
    const ReadContext context{TimeSource::system()};
    try {
        const auto result = read(FieldInput(absent ? nullptr : &json, "R", "f", context));
        // A reader may return a plain integer or an optional one. `result` is const, so its
        // qualifiers are stripped before the type comparison; otherwise the optional branch would
        // never be chosen.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(result)>, std::optional<qint64>>)
            return result ? QString::number(*result) : QStringLiteral("null");
        else
            return QString::number(result);
    } catch (const RecordError& error) {
        // An error counts as the expected failure only when it names the record and field handed
        // to FieldInput. One that names another place gives a different text, so a row expecting
        // "fails" does not pass by accident.
        if (error.record() != QLatin1String("R") || error.field() != QLatin1String("f"))
            return QStringLiteral("misplaced error");
        return QStringLiteral("fails");
    }
}

}  // namespace

// Qt Test finds the tests through the meta-object: private slots run as tests, apart from
// initTestCase and the `_data` slots. A helper added among them would be run as a test too.
class TestRecordReader : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and skips them when it fails. The zone has to be
    // set in the environment that starts the program, since the test only compares it and does not
    // set it.
    void initTestCase() {
        // Local-time expectations below are written for Moscow (UTC+3, no daylight saving).
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Moscow"));
    }

    void orderedMapKeepsInsertionOrder_data() {
        // The two sizes lie on either side of the point where the map stops scanning its entries
        // and builds an index, so the same steps run against both ways of lookup.
        QTest::addColumn<int>("size");
        QTest::newRow("small, scanned") << 4;
        QTest::newRow("large, indexed") << 40;
    }
    void orderedMapKeepsInsertionOrder() {
        QFETCH(int, size);
        OrderedMap<QString, int> map;
        QStringList expected;
        // Keys go in counting down, so size 4 gives 4, 3, 2, 1. A container that sorted its keys
        // would give another order and fail.
        for (int i = size; i > 0; --i) {
            map.insert(QString::number(i), i);
            expected.append(QString::number(i));
        }
        QCOMPARE(map.keys(), expected);

        // Replacing keeps the position.
        map.insert(QStringLiteral("2"), 200);
        // Key 2 exists at both sizes and is not the first one, so a replacement that moved it to
        // the end or the front would show here.
        QCOMPARE(map.keys(), expected);
        QCOMPARE(map.value(QStringLiteral("2")), 200);

        // Removing and adding again moves the key to the end; lookups stay right.
        QVERIFY(map.remove(QString::number(size)));
        // The second removal of the same key finds nothing and has to report false.
        QVERIFY(!map.remove(QString::number(size)));
        map.insert(QString::number(size), -1);
        // `size` was the first key inserted, so the expected list loses its head and gains the
        // same key at the tail: 4, 3, 2, 1 becomes 3, 2, 1, 4.
        expected.removeFirst();
        expected.append(QString::number(size));
        QCOMPARE(map.keys(), expected);
        // Taking out the first entry shifts the others down by one. Looking up each key again
        // shows that no stored position went stale.
        for (qsizetype i = 0; i < expected.size(); ++i) QCOMPARE(map.indexOf(expected.at(i)), i);
        QVERIFY(!map.contains(QStringLiteral("missing")));
        QCOMPARE(map.find(QStringLiteral("missing")), nullptr);
    }

    void orderedMapEqualityIgnoresOrder() {
        const OrderedMap<QString, int> ab{{"a", 1}, {"b", 2}};
        const OrderedMap<QString, int> ba{{"b", 2}, {"a", 1}};
        QVERIFY(ab == ba);
        // Same keys with one different value, then a map that lacks one key: neither may count as
        // equal.
        QVERIFY(!(ab == OrderedMap<QString, int>{{"a", 1}, {"b", 3}}));
        QVERIFY(!(ab == OrderedMap<QString, int>{{"a", 1}}));
    }

    // A copy shares the index of a large map until one of the two changes.
    void orderedMapCopiesChangeApart() {
        // Forty entries, the size the table above calls indexed, so the copy starts out with an
        // index to share.
        OrderedMap<QString, int> map;
        for (int i = 0; i < 40; ++i) map.insert(QString::number(i), i);
        OrderedMap<QString, int> copy = map;
        // Both changes go to the copy. The insert adds a key and the removal shifts positions, so
        // an index still shared with the original would give wrong answers for either map.
        copy.insert(QStringLiteral("new"), -1);
        copy.remove(QStringLiteral("0"));
        QCOMPARE(map.size(), 40);
        QCOMPARE(map.indexOf(QStringLiteral("0")), 0);
        QCOMPARE(map.indexOf(QStringLiteral("39")), 39);
        QVERIFY(!map.contains(QStringLiteral("new")));
        QCOMPARE(copy.indexOf(QStringLiteral("1")), 0);
        // Forty keys plus "new" make 41, and removing "0" leaves 40. The new key, last in line, is
        // therefore at position 39.
        QCOMPARE(copy.indexOf(QStringLiteral("new")), 39);
        QVERIFY(!copy.contains(QStringLiteral("0")));
    }

    void rareOptionalReadsAsAnOptional() {
        const RareOptional<QString> absent;
        // Holding an empty text is not the same as holding nothing; the checks below keep the two
        // apart.
        const RareOptional<QString> empty = QStringLiteral("");
        QVERIFY(!absent && absent == std::nullopt && absent == std::optional<QString>());
        QVERIFY(empty.has_value() && empty != absent && empty == QString());
        // Conversion to std::optional has to keep the value present, even when the text in it is
        // empty.
        QCOMPARE(std::optional<QString>(empty), std::optional<QString>(QString()));
        QCOMPARE(absent.value_or(QStringLiteral("none")), QStringLiteral("none"));
        QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, absent.value());

        // Copies share the value until one changes it.
        RareOptional<QString> held = std::optional<QString>(QStringLiteral("a"));
        // Both objects now hold "a". Writing through `copy` on the next line must first give it a
        // value of its own, or `held` would change to "ab" as well.
        RareOptional<QString> copy = held;
        *copy += u'b';
        QCOMPARE(*held, QStringLiteral("a"));
        QCOMPARE(*copy, QStringLiteral("ab"));
        QVERIFY(held != copy && copy == QStringLiteral("ab"));
        // Clearing one holder must not take the value away from the other.
        copy = std::nullopt;
        QVERIFY(!copy && held == std::optional<QString>(QStringLiteral("a")));
    }

    void truncation_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction cut") << 5.9 << "5";
        QTest::newRow("toward zero") << -5.9 << "-5";
        // This value does not fit in 32 bits, so a detour through a 32-bit integer would show.
        QTest::newRow("milliseconds") << 1700000000000.7 << "1700000000000";
        // -2^63 is exactly representable as a double and is also the smallest qint64, so it is
        // still accepted.
        QTest::newRow("lowest") << -9223372036854775808.0 << "-9223372036854775808";
        // The largest qint64 is 2^63 - 1, which a double cannot hold; converted to double it
        // becomes 2^63. A check of the form "value <= max" would therefore let this row through,
        // so the upper bound has to exclude 2^63 itself.
        QTest::newRow("2^63") << 9223372036854775808.0 << "none";
        QTest::newRow("huge") << 1e300 << "none";
        QTest::newRow("huge negative") << -1e19 << "none";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "none";
    }
    void truncation() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The optional is turned into text so that one column can express both a number and
        // "none", and a mismatch prints readably.
        const auto result = truncateToInt64(value);
        QCOMPARE(result ? QString::number(*result) : QStringLiteral("none"), expected);
    }

    // Texts read from JSON are what Qt's own UTF-8 decoder makes of their bytes, whichever way
    // they are widened, pooled or not; a text is found to be its bytes, and no longer once any
    // one of its characters differs, whichever step of the comparison meets it.
    void textsDecodeAsUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("ascii") << QByteArray("-Nchat12345");
        QTest::newRow("long ascii") << QByteArray(300, 'x');
        // The length is given because the bytes contain a nul, at which the constructor without a
        // length would stop. The six bytes are a, nul, b, tab, c and 0x7f.
        QTest::newRow("control and nul") << QByteArray("a\0b\tc\x7f", 6);
        QTest::newRow("two-byte") << QByteArray("Caf\xc3\xa9");
        // The emoji takes four bytes in UTF-8 and two UTF-16 units in a QString, so byte count and
        // character count differ.
        QTest::newRow("emoji after ascii") << QByteArray("hello \xf0\x9f\x98\x80");
        // A non-ASCII byte in each of the widening's steps: sixteen, eight, four bytes at a
        // time (the last step overlapping) and one by one.
        QTest::newRow("two-byte in the first sixteen") << QByteArray("abcdefghij\xc3\xa9klmnop");
        // Sixteen ASCII bytes, two for the accented letter and eight more make 26. The overlapping
        // last sixteen start at byte 10 and so contain the letter at bytes 16 and 17.
        QTest::newRow("two-byte in the last sixteen")
            << QByteArray("abcdefghijklmnop\xc3\xa9qrstuvwx");
        // Ten bytes: the last eight start at byte 2 and overlap the first eight, with the letter
        // at bytes 8 and 9.
        QTest::newRow("two-byte in the last eight") << QByteArray("abcdefgh\xc3\xa9");
        QTest::newRow("two-byte in the last four") << QByteArray("abcd\xc3\xa9");
        QTest::newRow("two-byte alone") << QByteArray("\xc3\xa9");
        // 23 bytes, so one full block of sixteen and a remainder of seven.
        QTest::newRow("ascii past sixteen") << QByteArray("-Nchat-9876543210-Nop12");
        QTest::newRow("ascii of four") << QByteArray("Anna");
        // Three bytes are too few for a four-byte step, which leaves the one-by-one path.
        QTest::newRow("ascii of three") << QByteArray("Ann");
        QTest::newRow("malformed") << QByteArray("ab\xff\xc3");
    }
    void textsDecodeAsUtf8() {
        QFETCH(QByteArray, bytes);
        // The view is built with an explicit size so that the row with an embedded nul keeps its
        // full length.
        const QString text = textOf(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QCOMPARE(text, QString::fromUtf8(bytes));
        QCOMPARE(text.size(), QString::fromUtf8(bytes).size());
        // An empty text read from JSON is a present value, so it must come back as an empty
        // QString and not a null one.
        QVERIFY(!text.isNull());
        const std::string_view utf8(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(uniqueTextOf(utf8), text);
        QVERIFY(isTextOf(text, utf8));
        for (qsizetype i = 0; i < text.size(); ++i) {
            QString changed = text;
            // Flipping the lowest bit always yields a different UTF-16 unit, for example 'a'
            // (0x61) becomes 0x60. Just one position differs per pass, so a comparison that skips
            // that position is caught.
            changed[i] = QChar(char16_t(text[i].unicode() ^ 1));
            QVERIFY2(!isTextOf(changed, utf8), qPrintable(QString::number(i)));
        }
        // One extra character at the end has to be noticed even though the whole common part
        // matches.
        QVERIFY(!isTextOf(text + u'x', utf8));
    }

    void dateTimeTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");  // -1: not a date-time
        // Midnight in Moscow is 21:00 UTC of the day before, three hours less than the UTC value
        // 1709251200000.
        QTest::newRow("date only, local") << "2024-03-01" << qint64(1709240400000);
        QTest::newRow("local time") << "2024-03-01T10:20:30" << qint64(1709277630000);
        QTest::newRow("blank for T, Z") << "2024-03-01 10:20:30Z" << qint64(1709288430000);
        QTest::newRow("fraction cut, offset")
            << "2024-03-01T10:20:30.1239+02:00" << qint64(1709281230123);
        QTest::newRow("basic form") << "20240301T102030Z" << qint64(1709288430000);
        // 10:20:30 at +05:30 is 04:50:30 UTC.
        QTest::newRow("offset without colon")
            << "2024-03-01T10:20:30+0530" << qint64(1709268630000);
        QTest::newRow("minutes only") << "2024-03-01T10:20" << qint64(1709277600000);
        QTest::newRow("server form") << "2023-11-14 22:13:20.000000Z" << qint64(1700000000000);
        // The digits past the milliseconds are cut, leaving 23:59:59.999, one millisecond before
        // the epoch, hence -1. Truncating the whole instant toward zero would give 0.
        QTest::newRow("before the epoch rounds earlier")
            << "1969-12-31T23:59:59.9999Z" << qint64(-1);
        // 2024 is a leap year, so February has 29 days and the 30th must be refused, not rolled
        // over into March.
        QTest::newRow("no such day") << "2024-02-30" << qint64(-2);
        QTest::newRow("hour 25") << "2024-03-01T25:00" << qint64(-2);
        QTest::newRow("dangling T") << "2024-03-01T" << qint64(-2);
        QTest::newRow("words") << "yesterday" << qint64(-2);
        QTest::newRow("empty") << "" << qint64(-2);
        QTest::newRow("trailing text") << "2024-03-01T10:20:30Zx" << qint64(-2);
    }
    void dateTimeTexts() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const auto result = parseDateTimeMs(text.toStdString());
        // -2 marks the rows whose text must be refused. -1 cannot serve for that, because it is
        // the valid result of the row just before the epoch.
        if (expected == -2)
            QVERIFY(!result);
        else
            QCOMPARE(result, std::optional<qint64>(expected));
    }

    void intReaders_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("asInt");
        QTest::addColumn<QString>("asNullable");
        // The values are JSON source, so the raw string here is an empty JSON text and a bare 42
        // is a number. The two readers disagree in three rows: an empty text gives 0 or null,
        // while JSON null and an absent key fail or give null.
        QTest::newRow("empty text") << R"("")"
                                    << "0"
                                    << "null";
        QTest::newRow("text 42") << R"("42")"
                                 << "42"
                                 << "42";
        QTest::newRow("number 42") << "42"
                                   << "42"
                                   << "42";
        QTest::newRow("negative text") << R"("-7")"
                                       << "-7"
                                       << "-7";
        QTest::newRow("text 4.2") << R"("4.2")"
                                  << "fails"
                                  << "fails";
        QTest::newRow("text abc") << R"("abc")"
                                  << "fails"
                                  << "fails";
        // A fraction is refused by these readers and not cut off.
        QTest::newRow("number 4.2") << "4.2"
                                    << "fails"
                                    << "fails";
        QTest::newRow("null") << "null"
                              << "fails"
                              << "null";
        QTest::newRow("absent") << "<absent>"
                                << "fails"
                                << "null";
        QTest::newRow("bool") << "true"
                              << "fails"
                              << "fails";
        // 2^64 - 1 fits an unsigned 64-bit integer but not qint64. A plain cast would turn it into
        // -1, so the reader has to check the range.
        QTest::newRow("beyond 64 bits") << "18446744073709551615"
                                        << "fails"
                                        << "fails";
        // 2^63, one more than the largest qint64, this time written as text.
        QTest::newRow("text beyond 64 bits") << R"("9223372036854775808")"
                                             << "fails"
                                             << "fails";
    }
    void intReaders() {
        QFETCH(QString, value);
        QFETCH(QString, asInt);
        QFETCH(QString, asNullable);
        QCOMPARE(readAs(value, intFromJson), asInt);
        QCOMPARE(readAs(value, intNullableFromJson), asNullable);
    }

    // parseJson builds what Json::parse builds, duplicates and large objects included.
    void parseMatchesTheLibrary_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("scalars") << R"([1, -2, 3.5, 18446744073709551615, "x\u0421", true, null])";
        QTest::newRow("nested") << R"({"b": {"z": [1, {"y": 2}], "a": {}}, "a": []})";
        // The second "a" replaces the value in the first one's place, giving {"a":{"c":3},"b":2}.
        QTest::newRow("duplicate keeps place, takes last") << R"({"a": 1, "b": 2, "a": {"c": 3}})";
        QString large = QStringLiteral("{");
        // The keys run from k40 down to k1. The closing part repeats one from the middle, k7, and
        // the very first, k40, so duplicates have to be found among many members.
        for (int i = 40; i > 0; --i) large += QStringLiteral("\"k%1\": %1, ").arg(i);
        large += QStringLiteral("\"k7\": \"again\", \"k40\": null}");
        QTest::newRow("large object with duplicates") << large;
        QTest::newRow("top-level text") << R"("just text")";
    }
    void parseMatchesTheLibrary() {
        QFETCH(QString, text);
        const std::string utf8 = text.toStdString();
        // Dumped text is compared, so the order of the members counts as well as their values.
        QCOMPARE(QString::fromStdString(parseJson(utf8).dump()),
                 QString::fromStdString(Json::parse(utf8).dump()));
    }

    void parseRefusesBadAndDeepDocuments() {
        // In turn: no content, an unclosed object, a missing colon, a trailing comma, a byte that
        // is not UTF-8, and a second document after the first.
        for (const char* bad : {"", "{", R"({"a" 1})", "[1,]", "\"\xff\"", "{} {}"})
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, parseJson(bad));
        // The syntax is correct, but the number exceeds the range of a double, so a different
        // exception type is expected.
        QVERIFY_THROWS_EXCEPTION(Json::out_of_range, parseJson("[1e999]"));
        const auto nested = [](int depth) {
            return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
        };
        // 512 levels are the deepest accepted; each gives two brackets, so the dump has 1024
        // characters. One level more is refused.
        QCOMPARE(parseJson(nested(512)).dump().size(), std::size_t(1024));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, parseJson(nested(513)));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, parseJson(nested(100000)));
    }

    void nameMatchers() {
        QCOMPARE(ChatStatusToEnum("Lost"), std::optional(ChatStatus::lost));
        QCOMPARE(ChatStatusToEnum("WORK"), std::optional(ChatStatus::work));
        QCOMPARE(ChatStatusToEnum(" work"), std::nullopt);  // not trimmed
        // The enumerator is spelled with an underscore; a hyphen in its place does not match.
        QCOMPARE(ChatStatusToEnum("auto-ended"), std::nullopt);
        QCOMPARE(MessageTypeToEnum("IMAGE"), MessageType::image);
        // This matcher returns a plain MessageType and falls back to `text` for an unknown name,
        // where an unknown chat status gives nullopt.
        QCOMPARE(MessageTypeToEnum("video"), MessageType::text);
        QCOMPARE(UserRoleToEnum("Operator"), std::optional(UserRole::operator_));
        QCOMPARE(FastMessageTypeToEnum("USER"), std::optional(FastMessageType::user));
        QCOMPARE(MessageStatusToEnum("Delivered"), std::optional(MessageStatus::delivered));
    }

    void wireNamesRoundTrip() {
        // Walks the values from 0 up to `last`, writing and reading back each name. This needs
        // enumerators numbered without gaps and `last` to be the highest; one appended later goes
        // untested until the call below is changed.
        const auto check = [](auto last) {
            using E = decltype(last);
            for (int i = 0; i <= int(last); ++i)
                QCOMPARE(enumFromWireName<E>(wireName(E(i)).toStdString()), std::optional(E(i)));
        };
        check(ChatStatus::auto_ended);
        check(MessageType::crm);
        check(MessageSubType::text);
        check(MessageStatus::read);
        check(UserRole::visitor);
        check(FastMessageType::user);
        QCOMPARE(enumText(ChatStatus::auto_ended), QStringLiteral("ChatStatus.auto_ended"));
        // The enumerator ends in an underscore because `operator` is a C++ keyword; the text form
        // leaves it out.
        QCOMPARE(enumText(UserRole::operator_), QStringLiteral("UserRole.operator"));
        QCOMPARE(supportedValues<MessageType>(),
                 QStringLiteral("text, joined, left, invitation, file, image, audio, system, crm"));
    }

    // While a load's pool lives, a short text read again is the same copy; a long or an empty
    // one, or one read outside any pool, is a text of its own. An inner pool serves until it
    // ends, and the outer one then serves again.
    void repeatedTextsOfALoadAreKeptOnce() {
        // Equal characters are not enough: the data pointers must match too, which shows that both
        // strings use one buffer.
        const auto same = [](const QString& a, const QString& b) {
            return a == b && a.constData() == b.constData();
        };
        const std::string url = "https://shop.example/page/1";
        // One character more than the longest text a pool shares.
        const std::string longText(TextPool::kLongestShared + 1, 'x');
        // Both temporaries live until the end of the full expression, so two separate buffers
        // cannot happen to get the same address.
        QVERIFY(!same(textOf(url), textOf(url)));
        {
            // The pool is not passed to textOf: merely being alive makes it serve the reads, until
            // its scope ends.
            const TextPool outer;
            const QString first = textOf(url);
            QVERIFY(same(textOf(url), first));
            QCOMPARE(first, QStringLiteral("https://shop.example/page/1"));
            QVERIFY(!same(textOf("https://shop.example/page/2"), first));
            QVERIFY(!same(textOf(longText), textOf(longText)));
            QCOMPARE(textOf(longText).size(), qsizetype(longText.size()));
            QVERIFY(textOf("").isEmpty());
            QCOMPARE(textOf("Вологда"), QStringLiteral("Вологда"));
            {
                const TextPool inner;
                // The inner pool starts without the outer one's texts, so its first read of this
                // text makes a new copy.
                QVERIFY(!same(textOf(url), first));
                QVERIFY(same(textOf(url), textOf(url)));
            }
            // The outer pool still holds what it read before the inner one took over.
            QVERIFY(same(textOf(url), first));
        }
        QVERIFY(!same(textOf(url), textOf(url)));
    }

    // A pool reads every text to what Qt makes of its bytes, non-ASCII and malformed ones
    // included, read once or again. A text that keeps coming among thousands that come once
    // (a load's place or status among its keys and names) stays one copy throughout.
    void aPoolSharesWhatKeepsComing() {
        std::vector<std::string> texts;
        for (int i = 0; i < 3000; ++i) texts.push_back("-Nkey" + std::to_string(i));
        // Malformed bytes each read as one replacement character: as many characters as bytes.
        for (const char* text : {"Вологда", "ab\xff\xc3", "ab\xfe\xc3", "Vologda \xff\xfe\xfd",
                                 "\xff\xfe\xfd\xfc-page-1"})
            texts.push_back(text);
        const std::string place = "Vologda, Russia";
        const TextPool pool;
        // Holding this string keeps its buffer alive, so a later match of pointers cannot come
        // from reused memory.
        const QString firstPlace = textOf(place);
        // In the second round the texts return after thousands of others have passed through the
        // pool, and must still decode correctly.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& text : texts) {
                const QString read = textOf(text);
                // Two of the malformed texts differ in bytes but decode to the same characters, so
                // the result is compared with Qt's decoding of these very bytes.
                QCOMPARE(read, QString::fromUtf8(text.data(), qsizetype(text.size())));
                // An immediate second read must be shared. `read` is still held, so its buffer
                // cannot have been freed in between.
                QCOMPARE(textOf(text).constData(), read.constData());
                // Read after each of the 3005 texts in both rounds, 6010 times in all, and
                // expected to be the first copy each time.
                QCOMPARE(textOf(place).constData(), firstPlace.constData());
            }
        }
        QCOMPARE(firstPlace, QStringLiteral("Vologda, Russia"));
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The include below brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestRecordReader)
#include "tst_record_reader.moc"
