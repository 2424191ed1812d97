#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "core/Export.h"

// What CustomInputWidget reports: every edit, once more when the field loses focus with a text
// other than the one last reported that way, and when to take a new value from its creator.
class PARLORA_APP_EXPORT InputChangeTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lastValue READ lastValue NOTIFY lastValueChanged)

public:
    using QObject::QObject;

    QString lastValue() const { return m_lastValue; }

    // The field's first text.
    Q_INVOKABLE void start(const QString& value);
    // The operator changed the text.
    Q_INVOKABLE void edited(const QString& text);
    // The field lost focus holding `text`.
    Q_INVOKABLE void focusLost(const QString& text);
    // The creator passes `value` while the field holds `fieldText`: true when the field must
    // take it. A value equal to what the field holds (the creator echoing the operator's own
    // typing) leaves the field alone, so the cursor stays where the operator types.
    Q_INVOKABLE bool takeValue(const QString& value, const QString& fieldText);

signals:
    // The field's whole text, for the creator.
    void changed(const QString& text);
    void lastValueChanged();

private:
    void setLastValue(const QString& value);

    QString m_lastValue;
};
