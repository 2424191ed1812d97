/*
 * Describes a name and value pair attached to a visit, read from JSON as two optional texts. Visit
 * reads a list of these records for its custom parameters.
 */
#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace api {

struct VisitCustomParamData {
    // Either half may be absent on its own, so check both before showing the pair.
    std::optional<QString> param;
    std::optional<QString> value;
};

// One custom parameter of a visit.
class PARLORA_APP_EXPORT VisitCustomParam : public Record<VisitCustomParam, VisitCustomParamData> {
public:
    using Data = VisitCustomParamData;
    static constexpr const char* kName = "VisitCustomParam";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // Both use optional readers, so an entry lacking one of the keys is still accepted.
        return std::tuple{
            field("param", "param", &Data::param, optional<asText>),
            field("value", "value", &Data::value, optional<asText>),
        };
    }

    using Record::Record;

    const std::optional<QString>& param() const { return data().param; }
    const std::optional<QString>& value() const { return data().value; }
};

}  // namespace api
