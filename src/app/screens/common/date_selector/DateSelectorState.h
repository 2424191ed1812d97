#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include "core/Export.h"
#include "core/util/date/DateSelection.h"

class CalendarRange;
class TimeSource;

// What the date-range selector shows and reports: the selected kind (DateSelectorBtnTypes as
// its index), the first and last day, and the range text. It is set once from its creator's
// values and then holds its own choice; every choice is reported through `chosen`.
// QML element `DateSelectorState`.
class PARLORA_APP_EXPORT DateSelectorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedType READ selectedType NOTIFY stateChanged)
    Q_PROPERTY(QDateTime startDate READ startDate NOTIFY stateChanged)
    Q_PROPERTY(QDateTime endDate READ endDate NOTIFY stateChanged)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY stateChanged)
    // The five presets, in order: {"type": index, "label": text}.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)

public:
    explicit DateSelectorState(QObject* parent = nullptr);

    // The clock that says which day is today (the system clock by default).
    void setTimeSource(TimeSource& time) { m_time = &time; }

    int selectedType() const { return int(m_type); }
    QDateTime startDate() const { return date_selection::midnight(m_start); }
    QDateTime endDate() const { return date_selection::midnight(m_end); }
    QString rangeText() const;
    QVariantList presets() const;

    // Takes the creator's kind and range; reports nothing.
    Q_INVOKABLE void reset(int type, const QDateTime& startDate, const QDateTime& endDate);
    // A preset button.
    Q_INVOKABLE void choose(int type);
    // An arrow: -1 back, 1 forward, by the range's own length.
    Q_INVOKABLE void shift(int direction);
    // A range confirmed in the calendar; one confirmed after its first day only is that day,
    // one with no day picked changes nothing.
    void choosePeriod(const QDate& first, const QDate& last);
    Q_INVOKABLE void choosePeriodFrom(CalendarRange* calendar);

    DateSelectorResult result() const;

signals:
    void stateChanged();
    void chosen(int type, const QDateTime& startDate, const QDateTime& endDate);

private:
    void select(DateSelectorBtnTypes type, date_selection::DayRange range);

    TimeSource* m_time;
    DateSelectorBtnTypes m_type = DateSelectorBtnTypes::week;
    QDate m_start;
    QDate m_end;
};
