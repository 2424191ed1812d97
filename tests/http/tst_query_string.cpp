/*
 * Checks how text and JSON objects are turned into URL query strings. The expected strings are
 * written out in full, so they fix both the escaping and the order of the pairs. The order holds
 * because ordered_json keeps keys as they were inserted, where nlohmann's default json type would
 * sort them.
 */
#include <QtTest>

#include <nlohmann/json.hpp>

#include "core/http/QueryString.h"

using json = nlohmann::ordered_json;

class QueryStringTest : public QObject {
    Q_OBJECT

private slots:
    void componentEncoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("unreserved stay") << "aZ09-._~"
                                         << "aZ09-._~";
        // A space becomes a plus, so a real plus has to be escaped as %2B, as the "reserved" row
        // shows.
        QTest::newRow("space is plus") << "a b"
                                       << "a+b";
        QTest::newRow("brackets") << "filter[rates][]"
                                  << "filter%5Brates%5D%5B%5D";
        QTest::newRow("reserved") << "a+b&c=d/e?f#g%"
                                  << "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25";
        // Each UTF-8 byte is escaped by itself: И is D0 98 and gives %D0%98.
        QTest::newRow("cyrillic utf-8") << QString::fromUtf8("Иван") << "%D0%98%D0%B2%D0%B0%D0%BD";
        QTest::newRow("empty") << ""
                               << "";
    }
    void componentEncoding() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(encodeQueryComponent(text), encoded);
    }

    // A null gives the bare key without "=", an empty list gives nothing, and {3, 5} repeats the
    // key once for each value.
    void filterKeepsOrderAbsentValuesAndRepeatedLists() {
        const json filter = {{"offset", 20},           {"limit", 20},
                             {"text", nullptr},        {"rates", {3, 5}},
                             {"users", json::array()}, {"date_type", "period"}};
        QCOMPARE(encodeFilterQuery(filter),
                 QStringLiteral("filter%5Boffset%5D=20&filter%5Blimit%5D=20&filter%5Btext%5D"
                                "&filter%5Brates%5D=3&filter%5Brates%5D=5"
                                "&filter%5Bdate_type%5D=period"));
    }

    // The suffix goes behind the bracketed key of lists only; flag and ratio stay without it. The
    // number 2.0 is written as 2.
    void listSuffixRepeatsTheBracketedKey() {
        const json object = {{"rates", {1, 2}}, {"flag", true}, {"ratio", 2.0}};
        QCOMPARE(
            encodeQuery(bracketedParts(QStringLiteral("filter"), object, QStringLiteral("[]"))),
            QStringLiteral("filter%5Brates%5D%5B%5D=1&filter%5Brates%5D%5B%5D=2"
                           "&filter%5Bflag%5D=true&filter%5Bratio%5D=2"));
    }

    // Nesting has no form in this query, so it throws instead of being dropped silently.
    void nestedObjectsAreRejected() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 encodeFilterQuery(json{{"inner", {{"a", 1}}}}));
    }
};

QTEST_GUILESS_MAIN(QueryStringTest)
#include "tst_query_string.moc"
