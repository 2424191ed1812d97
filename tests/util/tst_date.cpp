// Date and number texts. The test runs with TZ=Europe/Moscow (UTC+3 all year).
#include <QTest>

#include "core/controllers/LanguageController.h"
#include "core/registry/Registry.h"
#include "core/util/date/Date.h"
#include "core/util/date/DatePattern.h"
#include "core/util/helpers/StringHelper.h"
#include "support/VirtualTime.h"

namespace {

// Builds a context with a fixed language and moment, so no test depends on the machine's locale or
// clock. A language outside the three listed keeps its own code but gets the Russian locale for
// month names.
DateContext at(const QString& language, const QDateTime& now) {
    const QString locale = language == u"ru" || language == u"en" || language == u"de"
                               ? language
                               : QStringLiteral("ru");
    return DateContext{language, QLocale(locale), now};
}

// 5 March 2024, 16:30 local time.
const QDateTime marchNow(QDate(2024, 3, 5), QTime(16, 30));

}  // namespace

// Checks the date texts from the outside in: whole sentences from humanizeDate() first, then the
// pattern formatter, relative times, the context taken from the registry, and the plural and
// padding helpers. Apart from the context test, the functions are handed their moment explicitly,
// mostly marchNow, so expected texts stay constant.
class TstDate : public QObject {
    Q_OBJECT

private slots:
    // Rows with neither caller pattern, where the defaults of the language apply. The day word
    // replaces day and month but the time stays, joined by "в" in Russian and by a space in
    // English.
    void humanizeDateWithDefaultPatterns_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ru today") << "ru"
                                  << "2024-03-05T14:05:00"
                                  << "сегодня в 14:05";
        // A space between date and time is accepted as well as "T".
        QTest::newRow("ru tomorrow") << "ru"
                                     << "2024-03-06 09:00:00"
                                     << "завтра в 09:00";
        // The last millisecond of the day still belongs to yesterday, and the time is cut to
        // minutes, not rounded up to 00:00.
        QTest::newRow("ru yesterday") << "ru"
                                      << "2024-03-04T23:59:59.999"
                                      << "вчера в 23:59";
        QTest::newRow("ru other day") << "ru"
                                      << "2024-01-10T08:07:00"
                                      << "10 января в 08:07";
        // The same day and month a year earlier is not "today": a different year selects the
        // pattern that shows the year.
        QTest::newRow("ru earlier year") << "ru"
                                         << "2023-03-05T14:05:00"
                                         << "5 марта 2023г в 14:05";
        QTest::newRow("en today") << "en"
                                  << "2024-03-05T14:05:00"
                                  << "today 14:05";
        QTest::newRow("en tomorrow") << "en"
                                     << "2024-03-06T14:05:00"
                                     << "tomorrow 14:05";
        QTest::newRow("en yesterday") << "en"
                                      << "2024-03-04T14:05:00"
                                      << "yesterday 14:05";
        QTest::newRow("en other day") << "en"
                                      << "2024-03-01T14:05:00"
                                      << "1 March 14:05";
        QTest::newRow("en earlier year") << "en"
                                         << "2023-03-05T14:05:00"
                                         << "5 March 2023 14:05";
        // A third language: English patterns, its own month names, no day words.
        QTest::newRow("de today") << "de"
                                  << "2024-03-05T14:05:00"
                                  << "5 März 14:05";
        // Seconds may be left out of the input.
        QTest::newRow("de earlier year") << "de"
                                         << "2023-03-05T14:05"
                                         << "5 März 2023 14:05";
        // Offsets are converted to local time (Moscow, UTC+3).
        QTest::newRow("Z") << "ru"
                           << "2024-03-05T11:05:00Z"
                           << "сегодня в 14:05";
        // The day is judged after conversion: 22:30 at -02:00 is 00:30 UTC on 5 March, which is
        // 03:30 local time, so a text dated the 4th reads as today.
        QTest::newRow("offset") << "ru"
                                << "2024-03-04T22:30:00-02:00"
                                << "сегодня в 03:30";
        QTest::newRow("offset without colon") << "en"
                                              << "2024-03-05T14:05:00+0300"
                                              << "today 14:05";
        // A date without a time means local midnight, and the default pattern still prints it.
        QTest::newRow("bare date") << "ru"
                                   << "2024-03-04"
                                   << "вчера в 00:00";
        QTest::newRow("bare date with slashes") << "en"
                                                << "2024/02/29"
                                                << "29 February 00:00";
    }
    void humanizeDateWithDefaultPatterns() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(humanizeDate(text, {}, {}, at(language, marchNow)), expected);
    }

    // With patterns from the caller a near day becomes the word alone, without a time. Other days
    // of the current year use the first pattern and other years the second. The pattern's "г" is
    // printed even in English here, unlike in humanizeD().
    void callerPatternsGiveTheBareWordAndKeepTheirYearMark() {
        const QString format = QStringLiteral("d MMMM");
        const QString prev = QStringLiteral("d MMMM yyyyг");
        const auto ru = at("ru", marchNow);
        const auto en = at("en", marchNow);
        QCOMPARE(humanizeDate("2024-03-05T10:00:00", format, prev, ru), QString("сегодня"));
        QCOMPARE(humanizeDate("2024-03-04T10:00:00", format, prev, ru), QString("вчера"));
        QCOMPARE(humanizeDate("2024-03-06T10:00:00", format, prev, ru), QString("завтра"));
        QCOMPARE(humanizeDate("2024-03-05T10:00:00", format, prev, en), QString("today"));
        QCOMPARE(humanizeDate("2024-03-04T10:00:00", format, prev, en), QString("yesterday"));
        QCOMPARE(humanizeDate("2024-03-06T10:00:00", format, prev, en), QString("tomorrow"));
        QCOMPARE(humanizeDate("2024-02-20T10:00:00", format, prev, en), QString("20 February"));
        QCOMPARE(humanizeDate("2022-02-20T10:00:00", format, prev, en),
                 QString("20 February 2022г"));
    }

    // The year is compared before the day words are considered. At 00:10 on 1 January 2025 the
    // moment 23:50 on 31 December 2024 is just 20 minutes old, yet it gets the full date of
    // another year.
    void onTheFirstOfJanuaryLastDecemberIsAnotherYear() {
        const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 10));
        QCOMPARE(humanizeDate("2024-12-31T23:50:00", {}, {}, at("ru", newYear)),
                 QString("31 декабря 2024г в 23:50"));
        QCOMPARE(humanizeDate("2024-12-31T23:50:00", {}, {}, at("en", newYear)),
                 QString("31 December 2024 23:50"));
        // And the first of January is "tomorrow" on the last day of December, this year or not.
        const QDateTime lastDay(QDate(2024, 12, 31), QTime(12, 0));
        // The same rule holds forwards: the next day lies in 2025, so the text is the dated form
        // with its year.
        QCOMPARE(humanizeDate("2025-01-01T08:00:00", {}, {}, at("ru", lastDay)),
                 QString("1 января 2025г в 08:00"));
    }

    // Rows cover values out of range (month 13, 30 February, hour 25, an offset of 25 hours), a
    // day-first order, trailing text and mixed separators. The parser must refuse them rather than
    // roll over, for instance 30 February into March.
    void aTextThatIsNoDateFails_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"", "yesterday", "2024-13-01", "2024-02-30T10:00:00",
                                 "2024-03-05T25:00:00", "2024-03-05T10:00:00+25:00", "05.03.2024",
                                 "2024-03-05T10:00:00 garbage", "2024/03-05"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    // The two entry points report failure differently: parseDateTime() returns an empty result,
    // while humanizeDate() throws, so its callers must be ready to catch.
    void aTextThatIsNoDateFails() {
        QFETCH(QString, text);
        QVERIFY(!parseDateTime(text));
        QVERIFY_THROWS_EXCEPTION(DateParseError, humanizeDate(text, {}, {}, at("ru", marchNow)));
    }

    // Unlike humanizeDate(), this takes a ready QDateTime. Without patterns even a date from 2021
    // loses its year; giving the first pattern alone brings in the default pattern for other
    // years, which has both year and time.
    void humanizeWithoutPatternsDropsTheYear() {
        const auto ru = at("ru", marchNow);
        const QDateTime old(QDate(2021, 7, 9), QTime(6, 3));
        QCOMPARE(humanize(old, {}, {}, ru), QString("9 июля в 06:03"));
        QCOMPARE(humanize(old, "d MMMM", {}, ru), QString("9 июля 2021г в 06:03"));
        QCOMPARE(humanize(old, "yyyy-MM-dd", "yyyy-MM-dd", ru), QString("2021-07-09"));
        // No day words, even for today.
        QCOMPARE(humanize(marchNow, {}, {}, at("en", marchNow)), QString("5 March 16:30"));
    }

    // The "г" after the year is Russian text, so the same pattern gives "2024г" in Russian and
    // plain "2024" in English.
    void humanizeDDropsTheYearMarkOutsideRussian() {
        const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
        QCOMPARE(humanizeD(day, "d MMMM yyyyг", at("ru", marchNow)), QString("5 марта 2024г"));
        QCOMPARE(humanizeD(day, "d MMMM yyyyг", at("en", marchNow)), QString("5 March 2024"));
    }

    // Text in square brackets is copied without being read as pattern letters. A single "d" is not
    // padded (5) while doubled letters are (03, 07).
    void patternLettersBracketsAndLiterals() {
        const QDateTime t(QDate(2024, 3, 5), QTime(7, 4, 9));
        const QLocale en("en");
        QCOMPARE(formatDatePattern(t, "[d MMMM] d.MM.yy HH:mm:ss", en),
                 QString("d MMMM 5.03.24 07:04:09"));
        // LLLL is the standalone month name, "март", where MMMM in a date gives the genitive
        // "марта".
        QCOMPARE(formatDatePattern(t, "LLLL", QLocale("ru")), QString("март"));
        // A bracket that is not closed makes the rest of the pattern literal.
        QCOMPARE(formatDatePattern(t, "[unclosed", en), QString("unclosed"));
    }

    // Positive seconds lie in the past and negative ones in the future, which changes "назад" to
    // "через" and "ago" to "in". A single unit drops its number: 60 seconds is "минуту назад", not
    // "1 минуту назад".
    void fromNowInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ru seconds") << "ru" << qint64(10) << "несколько секунд назад";
        QTest::newRow("ru minute") << "ru" << qint64(60) << "минуту назад";
        QTest::newRow("ru 5 minutes") << "ru" << qint64(300) << "5 минут назад";
        QTest::newRow("ru 2 hours") << "ru" << qint64(7200) << "2 часа назад";
        // 21 takes the singular "день", since Russian picks the form by the last digits.
        QTest::newRow("ru 21 days") << "ru" << qint64(21 * 86400) << "21 день назад";
        QTest::newRow("ru future") << "ru" << qint64(-3 * 86400) << "через 3 дня";
        QTest::newRow("en seconds") << "en" << qint64(10) << "a few seconds ago";
        QTest::newRow("en hour") << "en" << qint64(3600) << "an hour ago";
        QTest::newRow("en 5 minutes") << "en" << qint64(300) << "5 minutes ago";
        QTest::newRow("en years") << "en" << qint64(3 * 365 * 86400) << "3 years ago";
        QTest::newRow("en future") << "en" << qint64(-120) << "in 2 minutes";
    }
    void fromNowInBothLanguages() {
        QFETCH(QString, language);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        QCOMPARE(humanizeFromNow(marchNow.addSecs(-secondsAgo), at(language, marchNow)), expected);
    }

    // Follows the language and time from their sources into a finished text. The order matters:
    // the first check needs a registry without a LanguageController, where the language is "ru".
    void contextFollowsTheLanguageControllerAndTheClock() {
        VirtualTime time(QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toMSecsSinceEpoch());
        QCOMPARE(DateContext::current(time).language, QString("ru"));
        auto* language = Registry::instance().put(
            std::make_unique<LanguageController>(QLocale(QLocale::English, QLocale::UnitedStates)));
        language->setDeviceLanguage();
        const auto context = DateContext::current(time);
        QCOMPARE(context.language, QString("en"));
        QCOMPARE(context.now, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        // This call gets no context, so it shows that the registered controller is consulted
        // directly.
        QCOMPARE(getFormatWithLanguage(), QString("d MMMM HH:mm"));
        QCOMPARE(humanizeDate("2024-03-05T08:00:00", {}, {}, context), QString("today 08:00"));
        // The controller would otherwise remain registered for the tests that run after this one.
        Registry::instance().clear();
    }

    // Form 0 goes with counts ending in 1, form 1 with 2 to 4, form 2 with the rest. The endings
    // 11 to 14 are exceptions and take form 2, so 21 gives 0 but 111 gives 2. The sign is ignored:
    // -1 counts as 1.
    void pluralForms_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("form");
        const QList<std::pair<int, int>> table{
            {0, 2},  {1, 0},  {2, 1},  {4, 1},  {5, 2},   {11, 2},  {12, 2},  {14, 2},
            {19, 2}, {21, 0}, {22, 1}, {25, 2}, {101, 0}, {104, 1}, {111, 2}, {-1, 0},
        };
        for (const auto& [count, form] : table)
            QTest::newRow(QByteArray::number(count)) << count << form;
    }
    // The forms stand in the order one, few, many, which plural() relies on when it picks by
    // index.
    void pluralForms() {
        QFETCH(int, count);
        QFETCH(int, form);
        const QStringList forms{"минута", "минуты", "минут"};
        QCOMPARE(plural(count, forms), forms.at(form));
    }

    // Two is a minimum width, not a limit: 7 becomes "07", while 123 keeps its three digits.
    void clockPartsArePaddedToTwo() {
        QCOMPARE(formatNumberToStringWithZero(7), QString("07"));
        QCOMPARE(formatNumberToStringWithZero(0), QString("00"));
        QCOMPARE(formatNumberToStringWithZero(12), QString("12"));
        QCOMPARE(formatNumberToStringWithZero(123), QString("123"));
    }
};

QTEST_GUILESS_MAIN(TstDate)
#include "tst_date.moc"
