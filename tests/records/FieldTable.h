#pragma once

#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/time/TimeSource.h"
#include "core/util/records/Json.h"
#include "core/util/records/ParsedJson.h"
#include "core/util/records/RecordError.h"

// A table of one-field changes to an otherwise minimal record, shared by the record tests.
// Each row sets one key to a JSON value (or removes it) and says what the record writes back
// for that key, or "fails" when the read must raise RecordError naming the record and the key
// ("fails:Record.key" when a nested record is the one that fails).

using RecordReader = std::function<Json(const Json&)>;  // JSON in, the record's writing out

// The clock of one read, standing still so that both inputs see the same "now".
class StillClock final : public TimeSource {
public:
    explicit StillClock(qint64 nowMs) : m_nowMs(nowMs) {}
    qint64 nowMs() const override { return m_nowMs; }
    std::unique_ptr<AbstractTimer> createTimer(QObject*) override { return nullptr; }

private:
    qint64 m_nowMs;
};

// Reads the JSON through both inputs a record reader takes, the Json tree and the fast path's
// parsed document of the same text, and fails unless they give the same record or the same
// error; then gives what the tree gave.
template <class R>
RecordReader readerOf(const TimeSource& time = TimeSource::system()) {
    return [&time](const Json& json) {
        const StillClock clock(time.nowMs());
        const auto attempt = [&](const auto& read) -> std::pair<std::optional<R>, QString> {
            try {
                return {read(), QString()};
            } catch (const RecordError& error) {
                return {std::nullopt, QString::fromUtf8(error.what())};
            }
        };
        const auto [tree, treeError] = attempt([&] { return R::fromJson(json, clock); });
        // (A text that simdjson refuses, an integer beyond 64 bits say, is parseJson's tree.)
        const ParsedJson parsed = ParsedJson::parse(json.dump());
        const auto [fast, fastError] = attempt([&] { return R::fromJson(parsed.root(), clock); });
        if (treeError != fastError || tree.has_value() != fast.has_value() ||
            (tree && !(*tree == *fast))) {
            throw std::logic_error(
                ("the inputs disagree: " + treeError + " / " + fastError).toStdString());
        }
        if (!tree)
            return R::fromJson(json, clock).toJson();  // raises the error again
        return tree->toJson();
    };
}

inline const char* const kAbsent = "<absent>";

inline void addFieldColumns() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
}

inline void addFieldRow(const char* record, const char* key, const char* value,
                        const char* expected) {
    QTest::addRow("%s.%s = %s", record, key, value) << record << key << value << expected;
}

inline void verifyFieldRow(const RecordReader& read, Json json) {
    QFETCH(QString, record);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    const std::string jsonKey = key.toStdString();
    if (value == QLatin1String(kAbsent))
        json.erase(jsonKey);
    else
        json[jsonKey] = Json::parse(value.toStdString());

    if (expected.startsWith(QLatin1String("fails"))) {
        const QString where =
            expected == QLatin1String("fails") ? record + u'.' + key : expected.mid(6);
        try {
            read(json);
            QFAIL("the read did not fail");
        } catch (const RecordError& error) {
            QCOMPARE(error.record() + u'.' + error.field(), where);
            QVERIFY(QString::fromUtf8(error.what()).startsWith(where + u':'));
        }
        return;
    }
    const Json written = read(json);
    QVERIFY2(written.contains(jsonKey), jsonKey.c_str());
    QCOMPARE(QString::fromStdString(written.at(jsonKey).dump()),
             QString::fromStdString(Json::parse(expected.toStdString()).dump()));
}
