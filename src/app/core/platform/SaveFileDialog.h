#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/Export.h"

// The system's save dialog: asks the operator where to save a file.
class PARLORA_APP_EXPORT SaveFileDialog : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The path the operator chose for a file suggested as `suggestedName` (with its
    // extension) of type `mimeType`, or nothing when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName,
                                                               QString mimeType) = 0;
};
