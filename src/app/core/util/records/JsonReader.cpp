#include "core/util/records/JsonReader.h"

#include "core/util/records/TextPool.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

const Json FieldInput::kAbsent;

void FieldInput::failKind(const QString& expected) const {
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), expected,
                      jsonKindName(raw()));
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

QString jsonKindName(const JsonNode* value) {
    if (!value)
        return QStringLiteral("nothing");
    if (const Json* tree = value->tree())
        return jsonKindName(tree);
    switch (value->kind()) {
        case JsonNode::Kind::Null:
            return QStringLiteral("null");
        case JsonNode::Kind::Bool:
            return QStringLiteral("a bool");
        case JsonNode::Kind::Text:
            return QStringLiteral("a text");
        case JsonNode::Kind::Integer:
            return QStringLiteral("an integer");
        case JsonNode::Kind::Fractional:
            return QStringLiteral("a fractional number");
        case JsonNode::Kind::Object:
            return QStringLiteral("an object");
        case JsonNode::Kind::List:
            return QStringLiteral("a list");
    }
    return QStringLiteral("an unknown value");
}

QString textOf(std::string_view utf8) {
    if (TextPool* pool = TextPool::current();
        pool && !utf8.empty() && utf8.size() <= TextPool::kLongestShared)
        return pool->text(utf8);
    // Nearly every text from the servers is ASCII (keys, ids, addresses, names): those widen
    // byte by byte, a fraction of what the general decoder costs to set up for a short text.
    unsigned char seen = 0;
    for (const char c : utf8) seen |= static_cast<unsigned char>(c);
    if (utf8.empty() || (seen & 0x80) != 0)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QString text(qsizetype(utf8.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : utf8) *out++ = static_cast<unsigned char>(c);
    return text;
}

QString jsonText(const Json& value) {
    if (value.is_string())
        return textOf(value.get_ref<const std::string&>());
    return textOf(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString jsonText(const JsonNode& value) {
    if (value.isText())
        return textOf(value.text());
    if (const Json* tree = value.tree())
        return jsonText(*tree);
    return jsonText(value.toJson());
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

qint64 asTruncatedInt(const FieldInput& in) {
    const JsonNode& value = in.value();
    if (value.isInteger()) {
        if (const auto result = value.integer())
            return *result;
        in.failKind(QStringLiteral("an integer within 64 bits"));
    }
    if (value.isFractional()) {
        if (const auto result = truncateToInt64(value.number()))
            return *result;
        in.failKind(QStringLiteral("a number within the 64-bit integer range"));
    }
    in.failKind(QStringLiteral("a number"));
}

qint64 asCount(const FieldInput& in) {
    const qint64 count = asTruncatedInt(in);
    if (count < 0 || count > kMaxCount)
        in.fail(QStringLiteral("a count from 0 to %1").arg(kMaxCount));
    return count;
}

qint64 asInteger(const FieldInput& in) {
    const JsonNode& value = in.value();
    if (!value.isInteger())
        in.failKind(QStringLiteral("an integer"));
    if (const auto result = value.integer())
        return *result;
    in.failKind(QStringLiteral("an integer within 64 bits"));
}

QString asText(const FieldInput& in) {
    if (!in.value().isText())
        in.failKind(QStringLiteral("a text"));
    return textOf(in.value().text());
}

bool asBool(const FieldInput& in) {
    if (!in.value().isBool())
        in.failKind(QStringLiteral("a bool"));
    return in.value().boolean();
}

QStringList asTextList(const FieldInput& in) {
    if (!in.value().isList())
        in.failKind(QStringLiteral("a list of texts"));
    QStringList result;
    result.reserve(qsizetype(in.value().size()));
    in.value().forEachElement([&](const JsonNode& element) {
        if (!element.isText())
            in.with(element).failKind(QStringLiteral("a list of texts"));
        result.append(textOf(element.text()));
    });
    return result;
}

OrderedMap<QString, QString> asTextMap(const FieldInput& in) {
    if (!in.value().isObject())
        in.failKind(QStringLiteral("a map of texts"));
    OrderedMap<QString, QString> result;
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        if (!value.isText())
            in.with(value).failKind(QStringLiteral("a map of texts"));
        result.insert(textOf(key), textOf(value.text()));
    });
    return result;
}

Json asObject(const FieldInput& in) {
    if (!in.value().isObject())
        in.failKind(QStringLiteral("an object"));
    return in.value().toJson();
}

QString textOrEmpty(const FieldInput& in) {
    return in.isMissing() ? QString() : asText(in);
}

bool lenientBool(const FieldInput& in) {
    return in.raw() && in.raw()->isBool() && in.raw()->boolean();
}

std::optional<QString> lenientText(const FieldInput& in) {
    if (!in.raw() || !in.raw()->isText())
        return std::nullopt;
    return textOf(in.raw()->text());
}

}  // namespace readers
