/*
 * Pairs a struct of three texts with the field list by which the record base reads them from JSON,
 * and gives read access to each.
 */
#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace fire {

struct VisitorParamData {
    QString key;
    QString title;
    QString value;
};

// One custom parameter of a visit, as the site passed it.
class PARLORA_APP_EXPORT VisitorParam : public Record<VisitorParam, VisitorParamData> {
public:
    using Data = VisitorParamData;
    static constexpr const char* kName = "VisitorParam";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // Each field is required, unlike those of UserAlias, so the members are plain texts and
        // callers have no unset value to check for.
        return std::tuple{
            field("key", &Data::key, required<asText>),
            field("title", &Data::title, required<asText>),
            field("value", &Data::value, required<asText>),
        };
    }

    using Record::Record;

    const QString& key() const { return data().key; }
    const QString& title() const { return data().title; }
    const QString& value() const { return data().value; }
};

}  // namespace fire
