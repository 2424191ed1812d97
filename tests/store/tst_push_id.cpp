/*
 * Tests keys of 20 characters, 8 for the time in milliseconds and 12 random ones, each character a
 * base 64 digit. A new millisecond draws twelve fresh digits, while a further key in the same
 * millisecond adds one to the last random part. The clock and the random source are passed in, so
 * the tests can work out whole keys by hand. The digits rise in character code, from - over 0 to
 * 9, A to Z and _ to a to z, so comparing keys as strings compares them as numbers.
 */
#include <QRandomGenerator>
#include <QTest>

#include "core/util/libs/push_id/PushIdGenerator.h"
#include "support/VirtualTime.h"

namespace {

// Returns the queued values in turn, then zeros.
struct ScriptedRandom {
    QList<quint32> values;
    quint32 operator()() { return values.isEmpty() ? 0 : values.takeFirst(); }
};

QList<quint32> digits(std::initializer_list<int> values) {
    return QList<quint32>(values.begin(), values.end());
}

}  // namespace

class TstPushId : public QObject {
    Q_OBJECT

private slots:
    void timePartIsTheTimeInBase64_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("timePart");
        QTest::newRow("epoch") << qint64(0) << "--------";
        // 64 is 1 * 64 + 0, so the last two digits are 1 and 0, written 0 and -, since - stands
        // for zero.
        QTest::newRow("64 ms") << qint64(64) << "------0-";
        QTest::newRow("2023") << qint64(1'700'000'000'000) << "-NjEtLV-";
        QTest::newRow("2023 + 1 ms") << qint64(1'700'000'000'001) << "-NjEtLV0";
    }
    void timePartIsTheTimeInBase64() {
        QFETCH(qint64, now);
        QFETCH(QString, timePart);
        VirtualTime time(now);
        PushIdGenerator generator(time, ScriptedRandom{});
        const QString key = generator.next();
        QCOMPARE(key.size(), 20);
        QCOMPARE(key.left(8), timePart);
    }

    void newMillisecondDrawsDigitsFromTheRandomSource() {
        VirtualTime time(1'700'000'000'000);
        // Digit 10 is written 9, 11 is A, 36 is Z, 37 is _ and 63 is z; 64, 65 and 127 fold to 0,
        // 1 and 63.
        PushIdGenerator generator(
            time, ScriptedRandom{digits({0, 1, 10, 11, 36, 37, 62, 63, 64, 65, 127, 7})});
        // Values are taken modulo 64.
        QCOMPARE(generator.next(), "-NjEtLV--09AZ_yz-0z6");
    }

    void sameMillisecondCountsTheRandomPartUp() {
        VirtualTime time(1'700'000'000'000);
        PushIdGenerator generator(time,
                                  ScriptedRandom{digits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 62, 63})});
        const QString first = generator.next();
        QCOMPARE(first.mid(8), "0123456789yz");
        const QString second = generator.next();
        // The last digit wraps from "z" to "-" and carries into the one before it.
        QCOMPARE(second.left(8), first.left(8));
        QCOMPARE(second.mid(8), "0123456789z-");
        QVERIFY(second > first);
    }

    void carryPastTheFirstRandomDigitMovesToTheNextMillisecond() {
        VirtualTime time(1'700'000'000'000);
        // Twelve digits of 63 leave no room to add one, so the second key takes the next
        // millisecond and draws the twelve fives, each written 4.
        QList<quint32> top(12, 63);
        top += digits({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
        PushIdGenerator generator(time, ScriptedRandom{top});
        const QString first = generator.next();
        QCOMPARE(first, "-NjEtLV-zzzzzzzzzzzz");
        const QString second = generator.next();
        QCOMPARE(second, "-NjEtLV0444444444444");
        QVERIFY(second > first);
        // The clock catching up with the borrowed millisecond still counts up.
        time.advance(1);
        QCOMPARE(generator.next(), "-NjEtLV0444444444445");
    }

    void clockSteppingBackKeepsKeysIncreasing() {
        VirtualTime time(1'700'000'000'000);
        PushIdGenerator generator(time, ScriptedRandom{});
        const QString first = generator.next();
        // Ten seconds back: the generator keeps the last time part and counts on, or the second
        // key would sort below the first.
        time.setNow(1'699'999'990'000);
        const QString second = generator.next();
        QCOMPARE(second.left(8), first.left(8));
        QVERIFY(second > first);
    }

    void tenThousandKeysIncreaseStrictly() {
        VirtualTime time(1'700'000'000'000);
        PushIdGenerator generator(time, [] { return QRandomGenerator::global()->generate(); });
        // An empty string sorts below any key, so the first comparison holds.
        QString previous;
        const QByteArray alphabet(PushIdGenerator::kAlphabet);
        // The clock moves at 0, 7, 14 and so on, so up to seven keys share a millisecond.
        for (int i = 0; i < 10'000; ++i) {
            if (i % 7 == 0)
                time.advance(1);  // several keys per millisecond, and new milliseconds
            const QString key = generator.next();
            QCOMPARE(key.size(), 20);
            for (QChar c : key) QVERIFY(alphabet.contains(c.toLatin1()));
            QVERIFY2(key > previous, qPrintable(previous + " !< " + key));
            previous = key;
        }
    }

    void applicationGeneratorMakesIncreasingKeys() {
        // generatePushId takes no clock or random source, so only the order can be checked here.
        QString previous;
        for (int i = 0; i < 1000; ++i) {
            const QString key = generatePushId();
            QVERIFY(key > previous);
            previous = key;
        }
    }
};

QTEST_GUILESS_MAIN(TstPushId)
#include "tst_push_id.moc"
