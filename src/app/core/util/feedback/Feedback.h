#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>

#include "core/Export.h"
#include "core/util/feedback/LoaderHandle.h"

// The kind of a toast; it picks the card's colour only.
enum class ToastTypes { error, success };

// The application's feedback: toast cards for the outcome of an action or a failed load, a
// snackbar, a short-lived popover beside the pointer and the modal loader. None of them blocks
// the caller; texts arrive translated. Registered in the registry under this type; controllers
// find it with Feedback::instance(), tests register a fake.
class PARLORA_APP_EXPORT Feedback : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The registered feedback, or nullptr before one is registered.
    static Feedback* instance();

    // One toast card; a new one replaces the card still on screen.
    virtual void dToast(const QString& title, const std::optional<QString>& subtitle,
                        ToastTypes kind) = 0;
    // A snackbar at the bottom of the window with the title above the message.
    virtual void snackBar(const QString& title, const QString& message) = 0;
    // A small card with `text` at `position` (window coordinates).
    virtual void showPopover(const QString& text, const QPointF& position) = 0;
    // Opens one modal loader; it stays until the returned handle closes it.
    [[nodiscard]] virtual LoaderHandle screenLoader() = 0;

    void dToastError(const QString& title, const std::optional<QString>& subtitle = {}) {
        dToast(title, subtitle, ToastTypes::error);
    }
    void dToastSuccess(const QString& title, const std::optional<QString>& subtitle = {}) {
        dToast(title, subtitle, ToastTypes::success);
    }
    void toast(const QString& title, const std::optional<QString>& text, ToastTypes kind) {
        dToast(title, text, kind);
    }
};
