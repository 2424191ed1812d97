#pragma once

#include "core/platform/SaveFileDialog.h"

// The save dialog of the desktop (Qt's file dialog, which uses the desktop's own where it can),
// opened without blocking the event loop.
class WidgetSaveFileDialog final : public SaveFileDialog {
    Q_OBJECT

public:
    using SaveFileDialog::SaveFileDialog;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName,
                                                       QString mimeType) override;
};
