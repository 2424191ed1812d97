#pragma once

#include <QObject>

#include "core/Export.h"

// The count shown over the application's launcher icon (a dock or task-bar entry).
class PARLORA_APP_EXPORT LauncherBadge : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void updateBadgeCount(int count) = 0;
    virtual void removeBadge() = 0;
};
