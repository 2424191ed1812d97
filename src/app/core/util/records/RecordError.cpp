/*
 * Composes the message of a failed record read, such as "LastMessage.key: expected (got kind)",
 * and keeps its parts except `got`.
 */
#include "core/util/records/RecordError.h"

namespace {

std::string describe(const QString& record, const QString& field, const QString& expected,
                     const QString& got) {
    QString text = record;
    if (!field.isEmpty())
        text += u'.' + field;
    text += QStringLiteral(": ") + expected;
    if (!got.isEmpty())
        text += QStringLiteral(" (got ") + got + u')';
    return text.toStdString();
}

}  // namespace

// The base is initialized before the members, so describe reads the strings before they are moved
// from.
RecordError::RecordError(QString record, QString field, QString expected, QString got)
    : std::runtime_error(describe(record, field, expected, got))
    , m_record(std::move(record))
    , m_field(std::move(field))
    , m_expected(std::move(expected)) {}
