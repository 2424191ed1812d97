#pragma once

#include <QTest>

#include <functional>

#include "core/time/TimeSource.h"
#include "core/util/records/Json.h"
#include "core/util/records/RecordError.h"

// A table of one-field changes to an otherwise minimal record, shared by the record tests.
// Each row sets one key to a JSON value (or removes it) and says what the record writes back
// for that key, or "fails" when the read must raise RecordError naming the record and the key
// ("fails:Record.key" when a nested record is the one that fails).

using RecordReader = std::function<Json(const Json&)>;  // JSON in, the record's writing out

template <class R>
RecordReader readerOf(const TimeSource& time = TimeSource::system()) {
    return [&time](const Json& json) {
        return R::fromJson(json, time).toJson();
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
