/*
 * Ties each JSON name of an alias to an optional text through the field list that the record base
 * reads, and gives read access to the values.
 */
#pragma once

#include <QString>

#include <optional>

#include "core/util/records/Record.h"

namespace fire {

// Each part is optional on its own: an operator whose alias has only a name keeps their own photo
// and position on that widget.
struct UserAliasData {
    std::optional<QString> name;
    std::optional<QString> photo;
    std::optional<QString> position;
};

// The name, photo and position under which an operator is shown on one chat widget.
class PARLORA_APP_EXPORT UserAlias : public Record<UserAlias, UserAliasData> {
public:
    using Data = UserAliasData;
    static constexpr const char* kName = "UserAlias";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("name", &Data::name, optional<asText>),
            field("photo", &Data::photo, optional<asText>),
            field("position", &Data::position, optional<asText>),
        };
    }

    using Record::Record;

    const std::optional<QString>& name() const { return data().name; }
    const std::optional<QString>& photo() const { return data().photo; }
    const std::optional<QString>& position() const { return data().position; }
};

}  // namespace fire
