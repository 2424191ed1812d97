#include "core/util/records/JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

void FieldInput::failKind(const QString& expected) const {
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), expected,
                      jsonKindName(m_value));
}

void FieldInput::failFormat(const QString& expected) const {
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), expected,
                      QStringLiteral("a text that is none"));
}

void FieldInput::fail(const QString& message) const {
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), message);
}

QString jsonKindName(const Json* value) {
    if (!value)
        return QStringLiteral("nothing");
    switch (value->type()) {
        case Json::value_t::null:
            return QStringLiteral("null");
        case Json::value_t::boolean:
            return QStringLiteral("a bool");
        case Json::value_t::string:
            return QStringLiteral("a text");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return QStringLiteral("an integer");
        case Json::value_t::number_float:
            return QStringLiteral("a fractional number");
        case Json::value_t::object:
            return QStringLiteral("an object");
        case Json::value_t::array:
            return QStringLiteral("a list");
        default:
            return QStringLiteral("an unknown value");
    }
}

QString textOf(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString jsonText(const Json& value) {
    if (value.is_string())
        return textOf(value.get_ref<const std::string&>());
    return textOf(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<qint64> truncateToInt64(double value) {
    // -2^63 and 2^63 are exact doubles; a whole part outside [-2^63, 2^63) has no 64-bit form,
    // and casting it would be undefined behaviour.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole < -kLimit || whole >= kLimit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<qint64> parseInt64(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end || (*begin == '-' && begin + 1 == end))
        return std::nullopt;
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

namespace readers {

namespace {

std::optional<qint64> integralValue(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        if (raw > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(raw);
    }
    return value.get<std::int64_t>();
}

}  // namespace

qint64 asTruncatedInt(const FieldInput& in) {
    const Json& value = in.json();
    if (value.is_number_integer()) {
        if (const auto result = integralValue(value))
            return *result;
        in.failKind(QStringLiteral("an integer within 64 bits"));
    }
    if (value.is_number_float()) {
        if (const auto result = truncateToInt64(value.get<double>()))
            return *result;
        in.failKind(QStringLiteral("a number within the 64-bit integer range"));
    }
    in.failKind(QStringLiteral("a number"));
}

qint64 asInteger(const FieldInput& in) {
    const Json& value = in.json();
    if (!value.is_number_integer())
        in.failKind(QStringLiteral("an integer"));
    if (const auto result = integralValue(value))
        return *result;
    in.failKind(QStringLiteral("an integer within 64 bits"));
}

QString asText(const FieldInput& in) {
    if (!in.json().is_string())
        in.failKind(QStringLiteral("a text"));
    return textOf(in.json().get_ref<const std::string&>());
}

bool asBool(const FieldInput& in) {
    if (!in.json().is_boolean())
        in.failKind(QStringLiteral("a bool"));
    return in.json().get<bool>();
}

QStringList asTextList(const FieldInput& in) {
    if (!in.json().is_array())
        in.failKind(QStringLiteral("a list of texts"));
    QStringList result;
    result.reserve(qsizetype(in.json().size()));
    for (const Json& element : in.json()) {
        if (!element.is_string())
            in.with(element).failKind(QStringLiteral("a list of texts"));
        result.append(textOf(element.get_ref<const std::string&>()));
    }
    return result;
}

OrderedMap<QString, QString> asTextMap(const FieldInput& in) {
    if (!in.json().is_object())
        in.failKind(QStringLiteral("a map of texts"));
    OrderedMap<QString, QString> result;
    for (const auto& [key, value] : in.json().items()) {
        if (!value.is_string())
            in.with(value).failKind(QStringLiteral("a map of texts"));
        result.insert(textOf(key), textOf(value.get_ref<const std::string&>()));
    }
    return result;
}

Json asObject(const FieldInput& in) {
    if (!in.json().is_object())
        in.failKind(QStringLiteral("an object"));
    return in.json();
}

QString textOrEmpty(const FieldInput& in) {
    return in.isMissing() ? QString() : asText(in);
}

bool lenientBool(const FieldInput& in) {
    return in.raw() && in.raw()->is_boolean() && in.raw()->get<bool>();
}

std::optional<QString> lenientText(const FieldInput& in) {
    if (!in.raw() || !in.raw()->is_string())
        return std::nullopt;
    return textOf(in.raw()->get_ref<const std::string&>());
}

}  // namespace readers
