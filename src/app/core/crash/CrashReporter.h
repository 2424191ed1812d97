#pragma once

#include <QObject>
#include <QString>

#include "core/Export.h"

// Sends the guard's reports to the crash-report service. Registered in the registry under
// this type; the guard prints only while none is registered.
class PARLORA_APP_EXPORT CrashReporter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void capture(const QString& message, const QString& where) = 0;
};
