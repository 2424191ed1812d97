#pragma once

#include <QObject>
#include <QString>

#include "core/Export.h"

// The installed application's version ("1.4.0") and build number ("57").
class PARLORA_APP_EXPORT AppPackageInfo : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};
