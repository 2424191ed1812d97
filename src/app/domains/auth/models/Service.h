/*
 * Maps a service from JSON onto typed data through the keys and readers in fields().
 * AuthRepository reads lists of these when a sign-in answer carries services to choose from
 * instead of a token.
 */
#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct ServiceData {
    // The sign-in takes a service id as its optional `serviceId`, which is how a choice from the
    // list is sent back.
    qint64 id = 0;
    QString name;
    QString logoPath;
    QString cabinetLogoPath;
};

// One service (tenant) that the operator belongs to.
class PARLORA_APP_EXPORT Service : public Record<Service, ServiceData> {
public:
    using Data = ServiceData;
    static constexpr const char* kName = "Service";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // All four keys are required, both logo paths included.
        return std::tuple{
            field("id", "id", &Data::id, required<asTruncatedInt>),
            field("name", "name", &Data::name, required<asText>),
            field("logoPath", "logo_path", &Data::logoPath, required<asText>),
            field("cabinetLogoPath", "cabinet_logo_path", &Data::cabinetLogoPath, required<asText>),
        };
    }

    using Record::Record;

    qint64 id() const { return data().id; }
    const QString& name() const { return data().name; }
    const QString& logoPath() const { return data().logoPath; }
    const QString& cabinetLogoPath() const { return data().cabinetLogoPath; }
};

}  // namespace api
