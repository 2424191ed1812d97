#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// Wire names of the closed enumerations that records carry. Each enumeration specialises
// EnumTraits with its own name and its values' wire names in declaration order:
//
//   template <> struct EnumTraits<ChatStatus> {
//       static constexpr std::string_view name = "ChatStatus";
//       static constexpr std::array<std::string_view, 4> wireNames{"work", "lost", ...};
//   };
template <class E>
struct EnumTraits;

template <class E>
concept WireEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::name;
    EnumTraits<E>::wireNames;
};

template <WireEnum E>
QString wireName(E value) {
    const std::string_view name = EnumTraits<E>::wireNames.at(static_cast<std::size_t>(value));
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The text form for logs, such as "ChatStatus.auto_ended".
template <WireEnum E>
QString enumText(E value) {
    const std::string_view type = EnumTraits<E>::name;
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + u'.' + wireName(value);
}

// The value whose wire name is exactly `text`, in declaration order.
template <WireEnum E>
std::optional<E> enumFromWireName(std::string_view text) {
    const auto& names = EnumTraits<E>::wireNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The first value whose wire name equals `text` lower-cased; the text is not trimmed.
template <WireEnum E>
std::optional<E> enumFromName(QStringView text) {
    const QString lower = text.toString().toLower();
    const auto& names = EnumTraits<E>::wireNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (lower == QLatin1StringView(names[i].data(), qsizetype(names[i].size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The same for UTF-8 text: ASCII text is compared as it is, without a QString of its own (the
// readers of bulk loads take many enumerations); other text goes through the Unicode rules.
template <WireEnum E>
std::optional<E> enumFromName(std::string_view utf8) {
    const auto& names = EnumTraits<E>::wireNames;
    static_assert(
        [] {
            const auto& all = EnumTraits<E>::wireNames;
            for (std::size_t i = 0; i < all.size(); ++i) {
                for (const char c : all[i])
                    if (c >= 'A' && c <= 'Z')
                        return false;
                for (std::size_t j = 0; j < i; ++j)
                    if (all[j] == all[i])
                        return false;
            }
            return true;
        }(),
        "wire names are distinct and lower-case");
    // The usual case first: the wire name as it is, which no other (lower-case, distinct) name
    // could match.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == utf8)
            return static_cast<E>(i);
    }
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return enumFromName<E>(
                QStringView(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() != utf8.size())
            continue;
        std::size_t at = 0;
        while (at < utf8.size() && lower(utf8[at]) == names[i][at]) ++at;
        if (at == utf8.size())
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The wire names in declaration order joined by ", ".
template <WireEnum E>
QString supportedValues() {
    QString result;
    for (const std::string_view name : EnumTraits<E>::wireNames) {
        if (!result.isEmpty())
            result += u", ";
        result += QLatin1StringView(name.data(), qsizetype(name.size()));
    }
    return result;
}
