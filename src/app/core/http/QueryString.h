#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "core/Export.h"

// Query strings built by hand: the API expects its parameters in a fixed order, keys without
// "=" for absent values and repeated keys for lists, which QUrlQuery does not keep.

struct QueryPart {
    QString key;
    // Absent: the key alone, without "=".
    std::optional<QString> value;
};

// Percent-encodes one query component as an HTML form does: letters, digits and "-._~" stay,
// a space becomes "+", every other UTF-8 byte becomes "%XX" (upper-case hex).
PARLORA_APP_EXPORT QString encodeQueryComponent(const QString& text);

// The parts joined with "&", each key and value encoded.
PARLORA_APP_EXPORT QString encodeQuery(const QList<QueryPart>& parts);

// The parts of a request's JSON form under one parameter name, in the object's order:
// null gives `name[key]` alone; a list gives `name[key]<listSuffix>=element` once per element;
// anything else `name[key]=value`, numbers in decimal.
PARLORA_APP_EXPORT QList<QueryPart> bracketedParts(const QString& name,
                                                   const nlohmann::ordered_json& object,
                                                   const QString& listSuffix = {});

// The "filter" parameter of the list and export calls, encoded.
PARLORA_APP_EXPORT QString encodeFilterQuery(const nlohmann::ordered_json& filter);
