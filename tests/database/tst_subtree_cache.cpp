/*
 * Tests how put and patch stream events become added, changed and removed children, and with that
 * the path helpers and the event stream parser. A data row lists steps; run() feeds them in turn
 * to a cache that starts empty and prints the resulting changes as text lines, which are compared
 * with the row's expected ones. The steps of a row share one cache, so a step's result depends on
 * those before it. A second table starts from a fixed snapshot and looks at the members a change
 * names.
 */
#include <QTest>

#include "core/infrastructure/firebase/client/DatabasePath.h"
#include "core/infrastructure/firebase/client/EventStreamParser.h"
#include "core/infrastructure/firebase/client/SubtreeCache.h"
#include "support/JsonCompare.h"

namespace {

// Stream events as the database sends them: "put /path {json}" or "patch /path {json}".
struct Step {
    const char* event;
    const char* path;
    const char* data;
};

// The caller's cache keeps its state between steps, and the lines of all steps land in one list.
// Rows that begin with the initial put therefore expect its two added lines first.
QStringList run(SubtreeCache& cache, const QList<Step>& steps) {
    QStringList out;
    for (const Step& step : steps) {
        const auto path = database_path::segments(step.path);
        const Json data = Json::parse(step.data);
        const auto changes =
            QByteArray(step.event) == "put" ? cache.put(path, data) : cache.patch(path, data);
        for (const auto& change : changes) {
            const char* kind = change.kind == ChildChange::Kind::Added     ? "added"
                               : change.kind == ChildChange::Kind::Changed ? "changed"
                                                                           : "removed";
            // Values are compared as dumped text, so member order counts. One arg() call fills the
            // three markers together, so a percent sign in a key or value is not read as a marker.
            out << QStringLiteral("%1 %2 %3")
                       .arg(kind, QString::fromStdString(change.key),
                            QString::fromStdString(change.value.dump()));
        }
    }
    return out;
}

}  // namespace

// QTest keeps column values as QVariant, which needs the metatype. The macro specialises a Qt
// template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)

class TstSubtreeCache : public QObject {
    Q_OBJECT

private slots:
    void streamEventsBecomeChildEvents_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("expected");
        // b stands before a here, so the added lines show sorting by key, not order of arrival.
        const Step initial{"put", "/", R"({"b":{"n":2},"a":{"n":1}})"};

        QTest::newRow("initial put: every child added, in key order")
            << QList<Step>{initial} << QStringList{R"(added a {"n":1})", R"(added b {"n":2})"};
        QTest::newRow("empty location: nothing")
            << QList<Step>{{"put", "/", "null"}} << QStringList{};
        QTest::newRow("put null on a child removes it with its last value")
            << QList<Step>{initial, {"put", "/a", "null"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})", R"(removed a {"n":1})"};
        QTest::newRow("put inside a child changes the child")
            << QList<Step>{initial, {"put", "/a/n", "5"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})", R"(changed a {"n":5})"};
        QTest::newRow("put inside an unknown child adds it")
            << QList<Step>{initial, {"put", "/c/n", "3"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})", R"(added c {"n":3})"};
        // n is b's sole member. A child left empty counts as absent, and the removed line carries
        // the value from before the step.
        QTest::newRow("removing the last field of a child removes the child")
            << QList<Step>{initial, {"put", "/b/n", "null"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})", R"(removed b {"n":2})"};
        QTest::newRow("same value again: nothing")
            << QList<Step>{initial, {"put", "/a", R"({"n":1})"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})"};
        // a/n and a/m merge into a single change of a. The null removes b, c is new, and d/x is
        // null under a child that never existed, so d gives no line.
        QTest::newRow("patch with values and nulls, multi-level keys")
            << QList<Step>{initial,
                           {"patch", "/", R"({"a/n":7,"a/m":1,"b":null,"c":{"n":3},"d/x":null})"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})", R"(changed a {"n":7,"m":1})",
                           R"(removed b {"n":2})", R"(added c {"n":3})"};
        QTest::newRow("patch below a child touches only it, once")
            << QList<Step>{initial, {"patch", "/a", R"({"n":null,"m":{"x":1},"k":2})"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})",
                           R"(changed a {"m":{"x":1},"k":2})"};
        QTest::newRow("reconnect snapshot: missing removed, new added, changed changed")
            << QList<Step>{initial, {"put", "/", R"({"b":{"n":20},"c":{"n":3}})"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})", R"(removed a {"n":1})",
                           R"(changed b {"n":20})", R"(added c {"n":3})"};
        QTest::newRow("reconnect snapshot equal to the cache: nothing")
            << QList<Step>{initial, {"put", "/", R"({"a":{"n":1},"b":{"n":2}})"}}
            << QStringList{R"(added a {"n":1})", R"(added b {"n":2})"};
        // As text "10" would sort before "9"; as integers 9 comes first. "-" is no integer and
        // sorts with the texts.
        QTest::newRow("integer keys before texts, by value")
            << QList<Step>{{"put", "/", R"({"x":1,"10":1,"9":1,"-":1})"}}
            << QStringList{"added 9 1", "added 10 1", "added - 1", "added x 1"};
    }

    void streamEventsBecomeChildEvents() {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, expected);
        SubtreeCache cache;
        QCOMPARE(run(cache, steps), expected);
    }

    // Which changes name the members they set: those that set members of a child that stays,
    // without removing any.
    void changesNameTheMembersTheySet_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("put of a member") << Step{"put", "/a/n", "5"} << R"(a {"n":5})";
        // The change names the child's direct member m with its new value, not the path m/x.
        QTest::newRow("put deep inside a member")
            << Step{"put", "/a/m/x", "1"} << R"(a {"m":{"x":1}})";
        QTest::newRow("patch of members")
            << Step{"patch", "/a", R"({"k":2,"n":3})"} << R"(a {"k":2,"n":3})";
        // m lists x as well as y: it is the merged member, with the 9 from the starting snapshot.
        QTest::newRow("patch of the location with member paths")
            << Step{"patch", "/", R"({"a/k":2,"a/m/y":1,"b/n":4})"}
            << R"(a {"k":2,"m":{"x":9,"y":1}}; b {"n":4})";
        QTest::newRow("put of the whole child")
            << Step{"put", "/a", R"({"n":1,"k":2})"} << "a whole";
        QTest::newRow("patch of the whole child")
            << Step{"patch", "/", R"({"a":{"n":1,"k":2}})"} << "a whole";
        // n is removed, so k is not named either, although the step sets it.
        QTest::newRow("a member removed")
            << Step{"patch", "/a", R"({"n":null,"k":2})"} << "a whole";
        // c is not in the starting snapshot, so its change is of kind Added and the loop below
        // passes over it.
        QTest::newRow("a member added to a new child") << Step{"put", "/c/n", "1"} << "";
    }
    void changesNameTheMembersTheySet() {
        QFETCH(Step, step);
        QFETCH(QString, expected);
        SubtreeCache cache;
        cache.put({}, Json::parse(R"({"a":{"n":1,"m":{"x":9}},"b":{"n":2}})"));
        const auto changes =
            QByteArray(step.event) == "put"
                ? cache.put(database_path::segments(step.path), Json::parse(step.data))
                : cache.patch(database_path::segments(step.path), Json::parse(step.data));
        QStringList seen;
        for (const auto& change : changes) {
            if (change.kind != ChildChange::Kind::Changed)
                continue;
            seen << QString::fromStdString(change.key) + u' ' +
                        (change.members ? QString::fromStdString(change.members->dump())
                                        : QStringLiteral("whole"));
        }
        QCOMPARE(seen.join(QStringLiteral("; ")), expected);
    }

    void snapshotOnlyOnceTheLocationArrived() {
        SubtreeCache cache;
        QVERIFY(!cache.hasSnapshot());
        // A value below the location can arrive first; one known child does not make a snapshot.
        cache.put({"a"}, 1);
        QVERIFY(!cache.hasSnapshot());
        cache.put({}, Json::parse(R"({"a":1})"));
        QVERIFY(cache.hasSnapshot());
        QCOMPARE_JSON(cache.value(), Json::parse(R"({"a":1})"));
    }

    void paths() {
        QCOMPARE(database_path::child("services/7", "/accounts/12/"), "services/7/accounts/12");
        QCOMPARE(database_path::child({}, "users"), "users");
        QCOMPARE(database_path::resource({}), "/.json");
        QCOMPARE(database_path::resource("chat-messages/a b"), "/chat-messages/a%20b.json");
        QCOMPARE(database_path::lastKey("chats/c1"), "c1");
        QCOMPARE(database_path::segments("/a//b/"), (std::vector<std::string>{"a", "b"}));
        QVERIFY(database_path::segments("/").empty());
    }

    void eventStreamInPiecesOfAnySize() {
        // The stream mixes CRLF, LF and CR line ends, a comment block and fields with no space
        // after the colon. It ends in a bare CR, so the last event has to come out without waiting
        // for a possible LF.
        const QByteArray wire =
            "event: put\r\ndata: {\"path\":\"/\",\r\ndata: \"data\":1}\r\n\r\n"
            ": a comment\n\nevent: keep-alive\ndata: null\n\nevent:cancel\rdata:no\r\r";
        // A piece size of 1 splits each CRLF across two feeds; the halves must count as one line
        // end.
        for (int piece : {1, 2, 3, 7, int(wire.size())}) {
            EventStreamParser parser;
            std::vector<StreamEvent> events;
            for (qsizetype i = 0; i < wire.size(); i += piece)
                for (auto& e : parser.feed(wire.mid(i, piece))) events.push_back(std::move(e));
            // The comment block also ends in a blank line but gives no event.
            QCOMPARE(events.size(), std::size_t(3));
            QCOMPARE(events[0].event, QByteArray("put"));
            QCOMPARE(events[0].data, QByteArray("{\"path\":\"/\",\n\"data\":1}"));
            QCOMPARE(events[1].event, QByteArray("keep-alive"));
            QCOMPARE(events[2].event, QByteArray("cancel"));
            QCOMPARE(events[2].data, QByteArray("no"));
        }
    }
};

QTEST_GUILESS_MAIN(TstSubtreeCache)
#include "tst_subtree_cache.moc"
