// The paginator's window, the date-range selector's presets, arrows and range texts, and the
// calendar range picker's picks. The test runs with TZ=Europe/Moscow; dates move by calendar
// days, so a range keeps its days across a summer-time change wherever the clock runs.
#include <QSignalSpy>
#include <QTest>

#include "core/language/Localization.h"
#include "core/util/date/DateSelection.h"
#include "screens/common/date_selector/CalendarRange.h"
#include "screens/common/date_selector/DateSelectorState.h"
#include "screens/common/paginator/PaginatorWindow.h"
#include "support/VirtualTime.h"

using Kind = PaginatorWindow::Button::Kind;
using date_selection::DayRange;

namespace {

// The row as the operator reads it: "<" and ">" for the arrows (lower case when disabled),
// "..." for a gap, the page number, "[n]" for the current page.
QString render(int page, int total) {
    // Turns the buttons into one line of text, so a row of the table checks their order, kinds,
    // page numbers, current mark and arrow states at once.
    QStringList row;
    for (const auto& button : PaginatorWindow::buttons(page, total)) {
        switch (button.kind) {
            case Kind::Previous:
                // A disabled arrow goes in parentheses: on page 1 the row opens with "(<)".
                row << (button.enabled ? "<" : "(<)");
                break;
            case Kind::Next:
                row << (button.enabled ? ">" : "(>)");
                break;
            case Kind::Gap:
                row << "...";
                break;
            case Kind::Page:
                row << (button.current ? QStringLiteral("[%1]").arg(button.page)
                                       : QString::number(button.page));
                break;
        }
    }
    return row.join(u' ');
}

// Epoch milliseconds of a local date and time, the form in which the virtual clock is given its
// start. Noon keeps the default well away from either edge of the day.
qint64 at(QDate day, QTime time = QTime(12, 0)) {
    return QDateTime(day, time).toMSecsSinceEpoch();
}

// Fixes the current moment at noon on 5 March 2024, so the texts do not depend on the day the test
// runs.
DateContext context(const QString& language) {
    return DateContext{language, QLocale(language), QDateTime(QDate(2024, 3, 5), QTime(12, 0))};
}

}  // namespace

// The paginator, date and calendar tests need no shared fixture: tables cover the pure functions,
// and the stateful selectors are built afresh in each test on a virtual clock.
class TstSelectors : public QObject {
    Q_OBJECT

private slots:
    void paginatorWindow_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("row");
        QTest::newRow("3 pages, first") << 1 << 3 << "(<) [1] 2 3 >";
        QTest::newRow("3 pages, last") << 3 << 3 << "< 1 2 [3] (>)";
        // From page 1 the row runs to page 6 before the gap, which is why six pages in all, in a
        // later row, need no gap.
        QTest::newRow("10 pages, page 1") << 1 << 10 << "(<) [1] 2 3 4 5 6 ... 10 >";
        // Near the middle of ten pages no gap appears on either side; two pages further on, the
        // next row replaces pages 2 and 3 with one.
        QTest::newRow("10 pages, page 5") << 5 << 10 << "< 1 2 3 4 [5] 6 7 8 9 10 >";
        QTest::newRow("10 pages, page 7") << 7 << 10 << "< 1 ... 4 5 6 [7] 8 9 10 >";
        QTest::newRow("10 pages, last") << 10 << 10 << "< 1 ... 7 8 9 [10] (>)";
        // With room on both sides the current page keeps three pages before it and one after it,
        // and the first and last page stay reachable beyond the gaps.
        QTest::newRow("20 pages, page 10") << 10 << 20 << "< 1 ... 7 8 9 [10] 11 ... 20 >";
        QTest::newRow("6 pages, page 1") << 1 << 6 << "(<) [1] 2 3 4 5 6 >";
        QTest::newRow("2 pages") << 2 << 2 << "< 1 [2] (>)";
    }

    void paginatorWindow() {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(QString, row);
        QCOMPARE(render(page, total), row);
    }

    void paginatorForQml() {
        PaginatorWindow window;
        QSignalSpy changed(&window, &PaginatorWindow::changed);
        window.setTotal(3);
        window.setPage(2);
        // Each setter that changes a value signals once, so the total and the page make two.
        QCOMPARE(changed.size(), 2);
        const QVariantList buttons = window.buttonList();
        // Previous, pages 1 to 3 and Next make five entries, so index 2 is page 2, the current
        // one.
        QCOMPARE(buttons.size(), 5);
        QCOMPARE(buttons.at(2).toMap().value("kind").toString(), QString("page"));
        QVERIFY(buttons.at(2).toMap().value("current").toBool());
        // Index 4 is the Next arrow. Its page is the one it leads to, 2 + 1 = 3, so QML needs no
        // arithmetic of its own.
        QCOMPARE(buttons.at(4).toMap().value("page").toInt(), 3);
    }

    void dateTypes() {
        QCOMPARE(getDateTypeFromEnum(DateSelectorBtnTypes::threeMonth), QString("3month"));
        QCOMPARE(getDateTypeFromEnum(DateSelectorBtnTypes::week), QString("week"));
        QCOMPARE(getDateTypeFromEnum(DateSelectorBtnTypes::today), QString("today"));
        QCOMPARE(getDateTypeFromEnum(DateSelectorBtnTypes::period), QString("period"));
        QCOMPARE(dateSelectorTypeOf(4), DateSelectorBtnTypes::threeMonth);
        // A number that matches no type falls back to "period" instead of being cast to an invalid
        // value.
        QCOMPARE(dateSelectorTypeOf(17), DateSelectorBtnTypes::period);
    }

    void presets_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate march5(2024, 3, 5);
        QTest::newRow("today") << 0 << march5 << march5 << march5;
        QTest::newRow("yesterday") << 1 << march5 << QDate(2024, 3, 4) << QDate(2024, 3, 4);
        // The start is seven days before today, and both ends belong to the range, so it holds
        // eight days: 27, 28 and 29 February and 1 to 5 March.
        QTest::newRow("week") << 2 << march5 << QDate(2024, 2, 27) << march5;
        QTest::newRow("month") << 3 << march5 << QDate(2024, 2, 5) << march5;
        // February 2024 has no 31st, so going back a month stops at its last day, the 29th, and
        // does not spill over into March.
        QTest::newRow("month from the 31st")
            << 3 << QDate(2024, 3, 31) << QDate(2024, 2, 29) << QDate(2024, 3, 31);
        QTest::newRow("three months") << 4 << march5 << QDate(2023, 12, 5) << march5;
        // European clocks go forward on 31 March 2024, inside this week. Subtracting seven times
        // 24 hours from a midnight could slip to another day; counting calendar days gives 26
        // March.
        QTest::newRow("week over the spring change")
            << 2 << QDate(2024, 4, 2) << QDate(2024, 3, 26) << QDate(2024, 4, 2);
    }

    void presets() {
        QFETCH(int, type);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The last argument is the range chosen so far. Its dates in 2020 appear in no row, so a
        // preset that wrongly passed it through would be noticed.
        const DayRange range = date_selection::presetRange(dateSelectorTypeOf(type), today,
                                                           {QDate(2020, 1, 1), QDate(2020, 1, 2)});
        QCOMPARE(range.first, start);
        QCOMPARE(range.second, end);
    }

    // A range moves by the number of its days, counting both ends, so the shifted range touches
    // the old one without a gap or an overlap.
    void arrowsShiftByTheRangesLength() {
        const DayRange day{QDate(2024, 3, 5), QDate(2024, 3, 5)};
        QCOMPARE(date_selection::shifted(day, 1), DayRange(QDate(2024, 3, 6), QDate(2024, 3, 6)));
        // The week preset holds eight days.
        const DayRange week{QDate(2024, 2, 27), QDate(2024, 3, 5)};
        // Eight days back takes 27 February to 19 February and 5 March to 26 February, the day
        // before the old start.
        QCOMPARE(date_selection::shifted(week, -1),
                 DayRange(QDate(2024, 2, 19), QDate(2024, 2, 26)));
        // Over the autumn change in Europe (27 October 2024) days stay days.
        const DayRange autumn{QDate(2024, 10, 26), QDate(2024, 10, 28)};
        // Three days forward: 26 to 28 October becomes 29 to 31 October. One of those days lasts
        // 25 hours where the clocks go back, which must not shift the result.
        QCOMPARE(date_selection::shifted(autumn, 1),
                 DayRange(QDate(2024, 10, 29), QDate(2024, 10, 31)));
        QCOMPARE(date_selection::midnight(QDate(2024, 10, 27)).time(), QTime(0, 0));
    }

    // What both ends share is written once. In the same month only the day is repeated, in the
    // same year the day and month, and across years everything; a range of one day collapses to a
    // single date.
    void rangeTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru same month")
            << "ru" << QDate(2024, 3, 1) << QDate(2024, 3, 5) << "1 - 5 марта 2024г";
        QTest::newRow("en same month")
            << "en" << QDate(2024, 3, 1) << QDate(2024, 3, 5) << "1 - 5 March 2024";
        QTest::newRow("ru same year")
            << "ru" << QDate(2024, 2, 27) << QDate(2024, 3, 5) << "27 февраля - 5 марта 2024г";
        QTest::newRow("en other year")
            << "en" << QDate(2023, 12, 5) << QDate(2024, 3, 5) << "5 December 2023 - 5 March 2024";
        QTest::newRow("ru one day")
            << "ru" << QDate(2024, 3, 5) << QDate(2024, 3, 5) << "5 марта 2024г";
        QTest::newRow("en one day")
            << "en" << QDate(2024, 3, 5) << QDate(2024, 3, 5) << "5 March 2024";
    }

    void rangeTexts() {
        QFETCH(QString, language);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, text);
        QCOMPARE(date_selection::rangeText(start, end, context(language)), text);
    }

    // The right arrow with "today" chosen gives "period" with both dates on tomorrow; every
    // choice is reported, the creator's values only taken.
    void selectorState() {
        // The preset labels are translated, so the English text checked at the end needs this
        // locale in place.
        Localization::install(QLocale("en_US"));
        VirtualTime time(at(QDate(2024, 3, 5)));
        DateSelectorState state;
        state.setTimeSource(time);
        QSignalSpy chosen(&state, &DateSelectorState::chosen);
        // The times of 9:30 are cut to midnight, since the selector works in whole days. Taking
        // over these values must not count as a choice, hence no signal.
        state.reset(int(DateSelectorBtnTypes::week), QDateTime(QDate(2024, 2, 27), QTime(9, 30)),
                    QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(state.startDate(), QDateTime(QDate(2024, 2, 27), QTime(0, 0)));

        // The clock gives 5 March for both ends. Shifting that one-day range by its length of 1
        // moves both to 6 March, and as this is no longer today, the type becomes "period".
        state.choose(int(DateSelectorBtnTypes::today));
        state.shift(1);
        // One signal for the choice and one for the shift. Its arguments are the type, the start
        // and the end, in that order.
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().at(0).toInt(), int(DateSelectorBtnTypes::period));
        QCOMPARE(chosen.last().at(1).toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        QCOMPARE(chosen.last().at(2).toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        QCOMPARE(state.presets().size(), 5);
        QCOMPARE(state.presets().at(4).toMap().value("label").toString(), QString("3 months"));
    }

    // First pick starts the range, the second ends it in either order, a third starts anew;
    // OK after one day takes that day; days outside the span do nothing.
    void calendarPicks() {
        VirtualTime time(at(QDate(2024, 3, 5)));
        CalendarRange calendar;
        calendar.setTimeSource(time);
        // The month shown comes from the time source, so the calendar opens on March with nothing
        // picked.
        QCOMPARE(calendar.month(), 3);
        QVERIFY(!calendar.hasSelection());

        calendar.pick(2024, 3, 10);
        // The second day is earlier than the first, so the two are swapped and `first` never lies
        // after `last`.
        calendar.pick(2024, 3, 4);
        QCOMPARE(calendar.first(), QDate(2024, 3, 4));
        QCOMPARE(calendar.last(), QDate(2024, 3, 10));
        // Only days strictly between the ends count as in range; the ends have a state of their
        // own, and the day after the last is plain again.
        QCOMPARE(calendar.cellState(2024, 3, 7), int(CalendarRange::InRange));
        QCOMPARE(calendar.cellState(2024, 3, 10), int(CalendarRange::Edge));
        QCOMPARE(calendar.cellState(2024, 3, 11), int(CalendarRange::Plain));

        DateSelectorState state;
        state.setTimeSource(time);
        QSignalSpy chosen(&state, &DateSelectorState::chosen);
        state.choosePeriodFrom(&calendar);
        QCOMPARE(chosen.last().at(1).toDateTime().date(), QDate(2024, 3, 4));
        QCOMPARE(chosen.last().at(2).toDateTime().date(), QDate(2024, 3, 10));

        // The range was complete, so this pick drops it and starts a new one, leaving `last`
        // invalid until the next pick.
        calendar.pick(2024, 3, 20);
        QVERIFY(!calendar.last().isValid());
        // With only one end picked, that day serves as both start and end.
        state.choosePeriodFrom(&calendar);
        QCOMPARE(chosen.last().at(1).toDateTime().date(), QDate(2024, 3, 20));
        QCOMPARE(chosen.last().at(2).toDateTime().date(), QDate(2024, 3, 20));

        // The range is still open here, so an accepted pick would have ended it and, being
        // earlier, become its first day. That `first` stays on 20 March shows the pick was
        // ignored.
        calendar.pick(1969, 12, 31);
        QCOMPARE(calendar.first(), QDate(2024, 3, 20));
        // 1 January 2074 is the last day that can be chosen, 2 January the first one beyond it.
        QCOMPARE(calendar.cellState(2074, 1, 2), int(CalendarRange::Disabled));
        QCOMPARE(calendar.cellState(2074, 1, 1), int(CalendarRange::Plain));

        calendar.reset();
        QVERIFY(!calendar.hasSelection());
        // The spy also holds the earlier choices, so the count is noted first. Taking a period
        // from an empty calendar must report nothing.
        const int before = int(chosen.size());
        state.choosePeriodFrom(&calendar);
        QCOMPARE(int(chosen.size()), before);
    }
};

QTEST_GUILESS_MAIN(TstSelectors)
#include "tst_selectors.moc"
