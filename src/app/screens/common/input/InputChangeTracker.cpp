/*
 * Decides when a field's text is reported; m_lastValue moves at the start, on a reported focus
 * loss and when a creator's value is taken, but not while the operator types.
 */
#include "screens/common/input/InputChangeTracker.h"

void InputChangeTracker::start(const QString& value) {
    setLastValue(value);
}

void InputChangeTracker::edited(const QString& text) {
    emit changed(text);
}

void InputChangeTracker::focusLost(const QString& text) {
    if (text == m_lastValue)
        return;
    setLastValue(text);
    emit changed(text);
}

bool InputChangeTracker::takeValue(const QString& value, const QString& fieldText) {
    if (value == fieldText)
        return false;
    setLastValue(value);
    return true;
}

void InputChangeTracker::setLastValue(const QString& value) {
    if (value == m_lastValue)
        return;
    m_lastValue = value;
    emit lastValueChanged();
}
