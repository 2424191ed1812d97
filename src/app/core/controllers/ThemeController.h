#pragma once

#include <QObject>

#include "core/Export.h"

// Registered with the other application-wide controllers. The theme is fixed to the light
// theme (AppThemes), so there is nothing to switch.
class PARLORA_APP_EXPORT ThemeController final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
};
