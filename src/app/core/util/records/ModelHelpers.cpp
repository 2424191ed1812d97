/*
 * Reads integers that arrive as numbers or texts: parsedText handles texts through parseInt64, and
 * asInteger takes other values, raising RecordError for those that are not integers.
 */
#include "core/util/records/ModelHelpers.h"

namespace {

std::optional<qint64> parsedText(const FieldInput& in) {
    const std::string_view text = in.value().text();
    if (text.empty())
        return std::nullopt;
    const auto value = parseInt64(text);
    if (!value)
        in.failFormat(QStringLiteral("a text of a decimal integer"));
    return value;
}

}  // namespace

qint64 intFromJson(const FieldInput& in) {
    if (in.raw() && in.raw()->isText())
        return parsedText(in).value_or(0);
    // Checked before asInteger so that the error names both accepted forms.
    if (in.isMissing())
        in.failKind(QStringLiteral("an integer or a text of one"));
    return readers::asInteger(in);
}

std::optional<qint64> intNullableFromJson(const FieldInput& in) {
    if (in.isMissing())
        return std::nullopt;
    if (in.value().isText())
        return parsedText(in);
    return readers::asInteger(in);
}
