#pragma once

#include <QString>

#include <stdexcept>

#include "core/Export.h"

// Raised when a record cannot be read from JSON: names the record, the field (its JSON key)
// and what the reader expected there. Values themselves are not quoted, so the error can be
// logged without leaking what a visitor or the server sent.
class PARLORA_APP_EXPORT RecordError : public std::runtime_error {
public:
    RecordError(QString record, QString field, QString expected, QString got = {});

    const QString& record() const { return m_record; }
    const QString& field() const { return m_field; }
    const QString& expected() const { return m_expected; }

private:
    QString m_record;
    QString m_field;
    QString m_expected;
};
