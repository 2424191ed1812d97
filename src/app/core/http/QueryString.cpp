/*
 * Builds query strings in two steps: bracketedParts flattens a JSON object into raw keys and
 * values, and encodeQuery encodes and joins them. Parts must hold unencoded text, because a
 * percent sign already in them would be encoded again.
 */
#include "core/http/QueryString.h"

#include <stdexcept>

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

QString scalarText(const nlohmann::ordered_json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_unsigned() || value.is_boolean())
        return QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Whole numbers lose their fraction, so 3.0 gives "3". Others get 17 significant digits,
        // enough to read the same double back.
        if (number == static_cast<double>(static_cast<long long>(number)))
            return QString::number(static_cast<long long>(number));
        return QString::number(number, 'g', 17);
    }
    // Objects end here, as do nulls and lists inside a list, since bracketedParts handles those
    // two only as direct values of a key.
    throw std::invalid_argument("a query value must be a text, a number or a bool");
}

}  // namespace

// The text "a b&é" becomes "a+b%26%C3%A9": the space turns into a plus, and é is encoded as its
// two UTF-8 bytes.
QString encodeQueryComponent(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            encoded += QLatin1Char(c);
        } else if (c == ' ') {
            encoded += QLatin1Char('+');
        } else {
            // char may be signed, and a negative value would give a negative index into kHex. As
            // unsigned, 0xC3 splits into 12 and 3, giving "C3".
            const auto byte = static_cast<unsigned char>(c);
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

QString encodeQuery(const QList<QueryPart>& parts) {
    QStringList encoded;
    encoded.reserve(parts.size());
    for (const auto& part : parts) {
        QString item = encodeQueryComponent(part.key);
        // An absent value gives the bare key, an empty one the key followed by "=".
        if (part.value) {
            item += QLatin1Char('=');
            item += encodeQueryComponent(*part.value);
        }
        encoded.append(item);
    }
    return encoded.join(QLatin1Char('&'));
}

QList<QueryPart> bracketedParts(const QString& name, const nlohmann::ordered_json& object,
                                const QString& listSuffix) {
    QList<QueryPart> parts;
    for (const auto& [key, value] : object.items()) {
        const QString bracketed = name + u'[' + QString::fromStdString(key) + u']';
        if (value.is_null()) {
            parts.append({bracketed, std::nullopt});
        } else if (value.is_array()) {
            // Repeats the key for each element: with the name "filter" and the suffix "[]",
            // {"id":[1,2]} gives filter[id][] twice, with 1 and 2. An empty list adds nothing.
            for (const auto& element : value)
                parts.append({bracketed + listSuffix, scalarText(element)});
        } else {
            parts.append({bracketed, scalarText(value)});
        }
    }
    return parts;
}

// For example, {"city":"Rome"} gives "filter%5Bcity%5D=Rome", as the brackets are encoded with the
// key.
QString encodeFilterQuery(const nlohmann::ordered_json& filter) {
    return encodeQuery(bracketedParts(QStringLiteral("filter"), filter));
}
