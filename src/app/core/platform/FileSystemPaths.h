#pragma once

#include <QObject>
#include <QString>

#include "core/Export.h"

// Well-known folders of the platform.
class PARLORA_APP_EXPORT FileSystemPaths : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // A temporary folder that belongs to the current user alone; it exists when returned.
    virtual QString temporaryDirectory() const = 0;
};
