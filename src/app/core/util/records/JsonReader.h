#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <type_traits>

#include "core/Export.h"
#include "core/time/TimeSource.h"
#include "core/util/OrderedMap.h"
#include "core/util/records/EnumTraits.h"
#include "core/util/records/Json.h"
#include "core/util/records/JsonNode.h"
#include "core/util/records/RecordError.h"

// The strict JSON reader behind every record: one field's raw value plus where it came from,
// and the conversions that either give a value or raise RecordError. Nothing here substitutes
// a default on its own; the defaults and fallbacks are spelt out per field by the records.

// What a reader may need beyond the JSON: the clock for values that fall back to "now".
struct ReadContext {
    const TimeSource& time;
};

// One field's value as a record reader sees it, from either a Json tree or a parsed document
// (JsonNode), so that both read through the same readers and fail with the same errors.
class PARLORA_APP_EXPORT FieldInput {
public:
    // `value` is nullptr when the key is absent.
    FieldInput(const JsonNode* value, const char* record, const char* field,
               const ReadContext& context)
        : m_value(value ? *value : JsonNode(kAbsent))
        , m_present(value != nullptr)
        , m_record(record)
        , m_field(field)
        , m_context(context) {}
    FieldInput(const Json* value, const char* record, const char* field, const ReadContext& context)
        : m_value(value ? *value : kAbsent)
        , m_present(value != nullptr)
        , m_record(record)
        , m_field(field)
        , m_context(context) {}

    // The raw value, or nullptr when the key is absent.
    const JsonNode* raw() const { return m_present ? &m_value : nullptr; }
    // Absent or null.
    bool isMissing() const { return !m_present || m_value.isNull(); }
    // The value of a present key.
    const JsonNode& value() const { return m_value; }
    const char* record() const { return m_record; }
    const char* field() const { return m_field; }
    const ReadContext& context() const { return m_context; }

    // The same place with another value, for the elements of a list or a map.
    FieldInput with(const JsonNode& value) const { return {&value, m_record, m_field, m_context}; }

    // A value of the wrong kind (a type error).
    [[noreturn]] void failKind(const QString& expected) const;
    // A value of the right kind that still says nothing readable (a format error).
    [[noreturn]] void failFormat(const QString& expected) const;
    // A failure with a message of its own.
    [[noreturn]] void fail(const QString& message) const;

private:
    static const Json kAbsent;

    JsonNode m_value;
    bool m_present;
    const char* m_record;
    const char* m_field;
    const ReadContext& m_context;
};

// The kind of a JSON value in words, for error messages ("a text", "null", ...).
PARLORA_APP_EXPORT QString jsonKindName(const Json* value);
PARLORA_APP_EXPORT QString jsonKindName(const JsonNode* value);
// A text as it is, anything else in its compact JSON form.
PARLORA_APP_EXPORT QString jsonText(const Json& value);
PARLORA_APP_EXPORT QString jsonText(const JsonNode& value);
// A UTF-8 text as a QString; while a TextPool is active, a short one is its shared copy.
PARLORA_APP_EXPORT QString textOf(std::string_view utf8);
// The same, always a copy of its own: for a text that no other record shares (a record's own
// key), which a pool would only hold in place of one that does come again.
PARLORA_APP_EXPORT QString uniqueTextOf(std::string_view utf8);
// Whether `text` is what textOf(utf8) gives.
PARLORA_APP_EXPORT bool isTextOf(const QString& text, std::string_view utf8);

// A finite double's integer part, or nothing when it does not fit in 64 bits.
PARLORA_APP_EXPORT std::optional<qint64> truncateToInt64(double value);
// A decimal integer with an optional sign and nothing else, or nothing.
PARLORA_APP_EXPORT std::optional<qint64> parseInt64(std::string_view text);

namespace readers {

// Conversions of a present, non-null value. Each fails with RecordError on another kind.
PARLORA_APP_EXPORT qint64 asTruncatedInt(const FieldInput& in);  // any number, fraction cut
PARLORA_APP_EXPORT qint64 asInteger(const FieldInput& in);       // an integral number only
// A count of things (messages, unread messages): a number from 0 to kMaxCount, fraction cut.
// Anything beyond is unreadable rather than a sum that overflows further on.
inline constexpr qint64 kMaxCount = 1'000'000'000;
PARLORA_APP_EXPORT qint64 asCount(const FieldInput& in);
PARLORA_APP_EXPORT QString asText(const FieldInput& in);
// A text that no other record of a load shares (a record's own key): see uniqueTextOf.
PARLORA_APP_EXPORT QString asUniqueText(const FieldInput& in);
PARLORA_APP_EXPORT bool asBool(const FieldInput& in);
PARLORA_APP_EXPORT QStringList asTextList(const FieldInput& in);
PARLORA_APP_EXPORT OrderedMap<QString, QString> asTextMap(const FieldInput& in);
PARLORA_APP_EXPORT Json asObject(const FieldInput& in);

// Absent or null gives the empty text; otherwise a text.
PARLORA_APP_EXPORT QString textOrEmpty(const FieldInput& in);

// A bool when the value is one; anything else, absent included, gives false.
PARLORA_APP_EXPORT bool lenientBool(const FieldInput& in);
// A text when the value is one; anything else, absent included, gives nothing.
PARLORA_APP_EXPORT std::optional<QString> lenientText(const FieldInput& in);

template <class R>
R asRecord(const FieldInput& in) {
    if (!in.value().isObject())
        in.failKind(QStringLiteral("an object"));
    return R::fromJson(in.value(), in.context().time);
}

template <class R>
QList<R> asRecordList(const FieldInput& in) {
    if (!in.value().isList())
        in.failKind(QStringLiteral("a list of objects"));
    QList<R> result;
    result.reserve(qsizetype(in.value().size()));
    in.value().forEachElement(
        [&](const JsonNode& element) { result.append(asRecord<R>(in.with(element))); });
    return result;
}

// Absent or null fails; otherwise `Convert`.
template <auto Convert>
auto required(const FieldInput& in) {
    if (in.isMissing())
        in.failKind(QStringLiteral("a value"));
    return Convert(in);
}

// Absent or null gives nothing; otherwise `Convert`.
template <auto Convert>
auto optional(const FieldInput& in) -> std::optional<decltype(Convert(in))> {
    if (in.isMissing())
        return std::nullopt;
    return Convert(in);
}

// Absent or null gives `Default`; otherwise `Convert`.
template <auto Convert, auto Default>
auto orDefault(const FieldInput& in) -> decltype(Convert(in)) {
    if (in.isMissing())
        return Default;
    return Convert(in);
}

// A text names a value of E, case-insensitively, or the read fails; any other value, absent
// included, gives `Fallback`.
template <WireEnum E, E Fallback>
E lenientEnum(const FieldInput& in) {
    if (!in.raw() || !in.raw()->isText())
        return Fallback;
    const auto value = enumFromName<E>(in.raw()->text());
    if (!value)
        in.failFormat(QStringLiteral("one of: ") + supportedValues<E>());
    return *value;
}

}  // namespace readers
