#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/records/JsonParse.h"
#include "core/util/records/ParsedJson.h"

// The fast path's parsed document against parseJson: the same texts accepted, the same values
// seen, the same records read. The record tables (FieldTable.h) read every row both ways too.

namespace {

// The document as parseJson would have built it, from what the fast path saw.
std::string dumped(const ParsedJson& parsed) {
    return parsed.root().toJson().dump();
}

std::string nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// Mappings of this process that the kernel backs with huge pages where it can ("hg" among the
// flags smaps lists).
int hugePageMappings() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray& line : smaps.readAll().split('\n'))
        if (line.startsWith("VmFlags:") && line.split(' ').contains("hg"))
            ++count;
    return count;
}

}  // namespace

class TestParsedJson : public QObject {
    Q_OBJECT

private slots:
    void readsWhatParseJsonReads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fast");  // simdjson takes it, else parseJson's tree is held
        QTest::newRow("object order") << R"({"b":1,"a":[true,null,"x"],"c":{"z":1,"y":2}})" << true;
        QTest::newRow("repeated key: first place, last value") << R"({"a":1,"b":2,"a":3})" << true;
        QTest::newRow("repeated key in a large object")
            << R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,)"
               R"("k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k3":"x"})"
            << true;
        QTest::newRow("repeated key as the last of sixteen members")
            << R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,)"
               R"("k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k0":"x"})"
            << true;
        QTest::newRow("repeated long key in a large object") << [] {
            QString text = QStringLiteral("{");
            for (int i = 0; i < 40; ++i)
                text += QStringLiteral("\"-Nchat-000000%1\":%2,").arg(i, 2, 10, QChar(u'0')).arg(i);
            return text + QStringLiteral("\"-Nchat-00000017\":\"again\"}");
        }() << true;
        QTest::newRow("numbers")
            << R"([0,-0,1.5,-2e3,9223372036854775807,)"
               R"(9223372036854775808,18446744073709551615,-9223372036854775808])"
            << true;
        QTest::newRow("integer beyond 64 bits") << "[123456789012345678901234567890]" << false;
        // (No raw string here: moc misreads one that holds escaped quotes.)
        QTest::newRow("escapes") << "[\"\\u00e9\\ud83d\\ude00\\n\\\"\\\\\", \"ё\"]" << true;
        QTest::newRow("deep, within parseJson's limit")
            << QString::fromStdString(nested(400)) << false;
    }
    void readsWhatParseJsonReads() {
        QFETCH(QString, text);
        QFETCH(bool, fast);
        const std::string utf8 = text.toStdString();
        const ParsedJson parsed = ParsedJson::parse(utf8);
        QCOMPARE(parsed.isFast(), fast);
        QCOMPARE(dumped(parsed), parseJson(utf8).dump());
    }

    void refusesWhatParseJsonRefuses_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("cut short") << R"({"a":[1,2)";
        QTest::newRow("trailing text") << "{} x";
        QTest::newRow("lone surrogate") << R"(["\ud800"])";
        QTest::newRow("number overflow") << "[1e400]";
        QTest::newRow("too deep") << QString::fromStdString(nested(600));
    }
    void refusesWhatParseJsonRefuses() {
        QFETCH(QString, text);
        const std::string utf8 = text.toStdString();
        QVERIFY_THROWS_EXCEPTION(Json::exception, parseJson(utf8));
        QVERIFY_THROWS_EXCEPTION(Json::exception, ParsedJson::parse(utf8));
    }

    // A record's repeated key reads its last value, as from parseJson's tree.
    void recordsReadTheLastOfARepeatedKey() {
        const std::string text =
            R"({"siteId":1,"apiId":2,"widgetId":3,"visitor":"old","visitor":"new",)"
            R"("userActivity":{"a":1,"b":"idle","a":"typing"}})";
        const ParsedJson parsed = ParsedJson::parse(text);
        QVERIFY(parsed.isFast());
        const auto fast = fire::FireChat::fromJson(parsed.root());
        QCOMPARE(fast, fire::FireChat::fromJson(parseJson(text)));
        QCOMPARE(fast.visitor(), QStringLiteral("new"));
        QCOMPARE(fast.userActivity()->keys(), (QStringList{"a", "b"}));
    }

    // Keys compare by whole words from four bytes on: one byte that differs, wherever it falls
    // among the words (the last one overlapping), makes another key.
    void keysMatchByteForByte() {
        const std::string letters = "abcdefghijklmnopqrstu";
        for (std::size_t size = 0; size <= letters.size(); ++size) {
            const std::string key = letters.substr(0, size);
            const std::string copy = key;
            QVERIFY(sameKey(key, copy));
            QVERIFY(!sameKey(key, key + "a"));
            for (std::size_t at = 0; at < size; ++at) {
                std::string other = key;
                other[at] = 'X';
                QVERIFY2(!sameKey(key, other), other.c_str());
            }
        }
    }

    // A map entry names its record: its own "key" member wins, even a null one.
    void entryKeyFallsBackToTheMapKey_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("key");  // "null": none
        QTest::newRow("no key") << R"({"role":"operator"})"
                                << "mapKey";
        QTest::newRow("own key") << R"({"key":"own","role":"operator"})"
                                 << "own";
        QTest::newRow("null key") << R"({"key":null,"role":"operator"})"
                                  << "null";
    }
    void entryKeyFallsBackToTheMapKey() {
        QFETCH(QString, entry);
        QFETCH(QString, key);
        const ParsedJson parsed = ParsedJson::parse(entry.toStdString());
        const Json mapKey = "mapKey";
        const auto user = fire::User::fromJson(parsed.root(), JsonNode(mapKey));
        QCOMPARE(user.key().value_or(QStringLiteral("null")), key);
    }

    // Bytes past the text, in the array's spare capacity, are never part of the document.
    void bytesWithSpareCapacityReadAsTheText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("after");  // what the spare capacity holds
        QTest::newRow("object, then more members")
            << QByteArray(R"({"a":1})") << QByteArray(R"(,"b":2})");
        QTest::newRow("number, then digits")
            << QByteArray("12") << QByteArray("345678901234567890");
        QTest::newRow("cut short, then its end") << QByteArray(R"(["x)") << QByteArray(R"("])");
    }
    void bytesWithSpareCapacityReadAsTheText() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, after);
        QByteArray bytes = text + after + QByteArray(128, ' ');
        bytes.truncate(text.size());  // keeps the block, and the bytes after the end in it
        const std::string plain = text.toStdString();
        bool refused = false;
        std::string expected;
        try {
            expected = parseJson(plain).dump();
        } catch (const Json::exception&) {
            refused = true;
        }
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(Json::exception, ParsedJson::parseBytes(bytes));
            return;
        }
        QCOMPARE(dumped(ParsedJson::parseBytes(bytes)), expected);
    }

    // Large texts share a parser and, once read, their document memory; a document still held
    // keeps its own.
    void largeTextsInARow() {
        const auto text = [](int from) {
            Json chats = Json::object();
            for (int i = from; i < from + 20'000; ++i)
                chats["c" + std::to_string(i)] = {{"siteId", i},
                                                  {"visitor", "v" + std::to_string(i)}};
            return chats.dump();
        };
        const std::string first = text(0);
        const std::string second = text(1);
        QVERIFY(first.size() > 256 * 1024);
        const ParsedJson held = ParsedJson::parse(first);
        for (int round = 0; round < 3; ++round) {
            const ParsedJson parsed = ParsedJson::parse(second);
            QVERIFY(parsed.isFast());
            QCOMPARE(parsed.root().find("c20000")->find("siteId")->integer(), 20'000);
            QCOMPARE(held.root().find("c0")->find("visitor")->text(), std::string_view("v0"));
            if (round == 1)
                ParsedJson::releaseSpareMemory();
        }
        QCOMPARE(dumped(held), parseJson(first).dump());
    }

    // On the application's loop the large parser and document go at the end of the turn that
    // used them, unless a KeepWarm lives: then they stay until the end of the turn in which the
    // last one goes. Texts that grow on the way each read as themselves.
    void keptWarmWhileALoadLasts() {
        const auto text = [](int entries) {
            Json chats = Json::object();
            for (int i = 0; i < entries; ++i) chats["c" + std::to_string(i)] = {{"siteId", i}};
            return chats.dump();
        };
        const auto parseAndCheck = [](const std::string& bytes) {
            const ParsedJson parsed = ParsedJson::parse(bytes);
            QVERIFY(parsed.isFast());
            QCOMPARE(dumped(parsed), parseJson(bytes).dump());
        };
        const std::string small = text(2'000);
        QVERIFY(small.size() > 16 * 1024);

        parseAndCheck(small);
        QVERIFY(ParsedJson::holdsSpareMemory());
        QCoreApplication::processEvents();
        QVERIFY(!ParsedJson::holdsSpareMemory());

        auto load = std::make_optional<ParsedJson::KeepWarm>();
        auto other = std::make_optional<ParsedJson::KeepWarm>();
        for (const int entries : {2'000, 9'000, 5'000, 40'000}) {
            parseAndCheck(text(entries));
            QCoreApplication::processEvents();
            QVERIFY(ParsedJson::holdsSpareMemory());
        }
        other.reset();
        QCoreApplication::processEvents();
        QVERIFY(ParsedJson::holdsSpareMemory());
        load.reset();
        QVERIFY(ParsedJson::holdsSpareMemory());
        QCoreApplication::processEvents();
        QVERIFY(!ParsedJson::holdsSpareMemory());

        // Taken in the turn that parsed, after the parse.
        parseAndCheck(small);
        load.emplace();
        QCoreApplication::processEvents();
        QVERIFY(ParsedJson::holdsSpareMemory());
        load.reset();
        QCoreApplication::processEvents();
        QVERIFY(!ParsedJson::holdsSpareMemory());
    }

    // Small texts reuse the documents of those gone before: a reused document reads only its
    // own text, however long the one before, and documents alive at once never share.
    void smallTextsInARow() {
        std::vector<ParsedJson> alive;
        for (int round = 0; round < 20; ++round) {
            // (No raw strings here: moc misreads them.)
            std::string text = "{\"n\":" + std::to_string(round);
            if (round % 3 != 0)
                text += ",\"pad\":\"" + std::string(std::size_t(round) * 300, 'x') + '"';
            text += '}';
            ParsedJson parsed = ParsedJson::parse(text);
            QVERIFY(parsed.isFast());
            QCOMPARE(dumped(parsed), parseJson(text).dump());
            if (round % 4 == 0)
                alive.push_back(std::move(parsed));
        }
        for (std::size_t i = 0; i < alive.size(); ++i)
            QCOMPARE(alive[i].root().find("n")->integer(), std::int64_t(i * 4));
    }

    // Large texts parse into memory backed by huge pages; once that memory is freed, the
    // allocator hands it out to small blocks, and a range still marked would put a whole 2 MiB
    // page behind the first of them. Several rounds, because the allocator maps the first large
    // blocks on their own (gone with their mapping) and the later ones out of its heap.
    void freedTextsLeaveNoHugePageAdvice() {
        Json chats = Json::object();
        for (int i = 0; i < 30'000; ++i)
            chats["c" + std::to_string(i)] = {{"siteId", i}, {"visitor", "v" + std::to_string(i)}};
        const std::string text = chats.dump();
        bool advised = false;
        for (int round = 0; round < 3; ++round) {
            {
                ParsedJson parsed = ParsedJson::parse(text);
                QVERIFY(parsed.isFast());
                advised = advised || hugePageMappings() > 0;
                // Given up for another text rather than destroyed.
                parsed = ParsedJson::parse(R"({"a":1})");
            }
            ParsedJson::releaseSpareMemory();
            QCOMPARE(hugePageMappings(), 0);
        }
        if (!advised)
            QSKIP("this kernel takes no huge-page advice");
    }

    void movingKeepsNodesValid() {
        ParsedJson parsed = ParsedJson::parse(R"({"a":"text"})");
        const JsonNode node = *parsed.root().find("a");
        const ParsedJson moved = std::move(parsed);
        QCOMPARE(node.text(), std::string_view("text"));
        QCOMPARE(moved.root().find("a")->text(), std::string_view("text"));
    }
};

QTEST_GUILESS_MAIN(TestParsedJson)
#include "tst_parsed_json.moc"
