/*
 * Carries the outcome of a call as a status with optional parts beside it, and renders the whole
 * as text. toString() prefers the entity error to the data and passes data to textOf, which picks
 * a rendering from the type at compile time and recurses through variants and lists. Nothing here
 * ties the status to the parts that are set, so whoever fills the struct keeps them consistent.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>
#include <variant>

#include "core/http/EntityErrorResponse.h"
#include "core/http/Status.h"

namespace data_response_detail {

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

// The order of the branches matters: bool is also arithmetic and would print as 1 or 0, and
// QString and ordered_json can be iterated too, so they must be caught before the list branch. A
// list of 1 and 2 gives "[1, 2]", an empty one "[]".
template <class T>
QString textOf(const T& value) {
    if constexpr (IsVariant<T>::value) {
        return std::visit([](const auto& held) { return textOf(held); }, value);
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
        return QString::fromStdString(value.dump());
    } else if constexpr (requires { value.toString(); }) {
        return value.toString();
    } else {
        QStringList items;
        for (const auto& item : value) items.append(textOf(item));
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
}

}  // namespace data_response_detail

// The result of every repository call.
template <class T>
struct DataResponse {
    Status status = Status::Error;
    // The call's result on Success; may be absent when the answer carries none.
    std::optional<T> data;
    // On EntityError: the field messages of the 422 answer.
    std::optional<EntityErrorResponse> entityError;
    // On Error only.
    std::optional<QString> message;
    // On ConnectivityError only: the server's certificate failed verification.
    bool certificateRejected = false;

    bool isSuccess() const { return status == Status::Success; }

    QString toString() const {
        using data_response_detail::textOf;
        const QString null = QStringLiteral("null");
        QString dataText = null;
        if (entityError)
            dataText = entityError->toString();
        else if (data)
            dataText = textOf(*data);
        return QStringLiteral("Status : ") + ::toString(status) + QStringLiteral(" \n Message : ") +
               message.value_or(null) + QStringLiteral(" \n Data : ") + dataText;
    }
};
