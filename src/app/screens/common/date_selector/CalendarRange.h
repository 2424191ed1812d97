#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/Export.h"

class TimeSource;

// The state of the calendar range picker: the month on show, the days picked so far and the
// days that may be picked (1 January 1970 to 1 January of the year fifty years ahead). The
// first pick starts a range, the second ends it (in either order), a third starts anew.
// Days travel as year, month (1 to 12) and day, never as script dates, whose time zone would
// move them. QML element `CalendarRange`.
class PARLORA_APP_EXPORT CalendarRange : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    // 1 to 12.
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    // The month's name and year in the interface language.
    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY monthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY monthChanged)
    // Changes with every pick, so cells bound to cellState() redraw.
    Q_PROPERTY(int revision READ revision NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    // The six weeks on show, from the locale's first day of the week: {"year", "month" (1 to
    // 12), "day", "inMonth"}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY monthChanged)
    // The short day names over the columns, in the same order.
    Q_PROPERTY(QStringList weekDays READ weekDays NOTIFY monthChanged)

public:
    enum CellState { Plain, InRange, Edge, Disabled };
    Q_ENUM(CellState)

    explicit CalendarRange(QObject* parent = nullptr);

    // The clock that says which day is today (the system clock by default); shows its month.
    void setTimeSource(TimeSource& time);

    int year() const { return m_shown.year(); }
    int month() const { return m_shown.month(); }
    QString title() const;
    bool canGoBack() const;
    bool canGoForward() const;
    int revision() const { return m_revision; }
    bool hasSelection() const { return m_first.isValid(); }
    QVariantList cells() const;
    QStringList weekDays() const;

    QDate first() const { return m_first; }
    // Invalid until the second pick.
    QDate last() const { return m_last; }
    QDate minimumDate() const { return QDate(1970, 1, 1); }
    QDate maximumDate() const;

    // Nothing picked, today's month shown.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // A click on a day; a day outside the allowed span does nothing.
    Q_INVOKABLE void pick(int year, int month, int day);
    Q_INVOKABLE int cellState(int year, int month, int day) const;
    Q_INVOKABLE bool isToday(int year, int month, int day) const;

signals:
    void monthChanged();
    void selectionChanged();

private:
    QDate today() const;

    TimeSource* m_time;
    QDate m_shown;
    QDate m_first;
    QDate m_last;
    int m_revision = 0;
};
