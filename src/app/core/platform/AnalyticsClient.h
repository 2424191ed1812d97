#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/Export.h"

// The usage-analytics client: a profile with attributes, and named events.
class PARLORA_APP_EXPORT AnalyticsClient : public QObject {
    Q_OBJECT

public:
    // One attribute of the profile: a named text, or the profile's own name.
    struct Attribute {
        enum class Kind { Text, Name };
        Kind kind = Kind::Text;
        QString name;  // empty for Kind::Name
        QString value;
        bool operator==(const Attribute&) const = default;
    };

    using QObject::QObject;

    // Activates the client with the service's key (never empty). Throws when it cannot be
    // activated.
    virtual QCoro::Task<> activate(QString key) = 0;
    virtual void setProfileId(const QString& id) = 0;
    virtual void reportProfile(const QList<Attribute>& attributes) = 0;
    virtual void reportEvent(const QString& name) = 0;
};
