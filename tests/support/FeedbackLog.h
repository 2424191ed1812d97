#pragma once

#include <QStringList>

#include "core/util/feedback/Feedback.h"

// Feedback that writes what it would show into one log, in order: "error: title | subtitle",
// "success: title", "snackbar: title | message", "loader open", "loader closed".
class FeedbackLog final : public Feedback {
public:
    QStringList log;
    int openLoaders = 0;

    void dToast(const QString& title, const std::optional<QString>& subtitle,
                ToastTypes kind) override {
        log << (kind == ToastTypes::error ? QStringLiteral("error: ")
                                          : QStringLiteral("success: ")) +
                   title + (subtitle ? QStringLiteral(" | ") + *subtitle : QString());
    }
    void snackBar(const QString& title, const QString& message) override {
        log << QStringLiteral("snackbar: ") + title + QStringLiteral(" | ") + message;
    }
    void showPopover(const QString& text, const QPointF&) override {
        log << QStringLiteral("popover: ") + text;
    }
    LoaderHandle screenLoader() override {
        ++openLoaders;
        log << QStringLiteral("loader open");
        return LoaderHandle([this] {
            --openLoaders;
            log << QStringLiteral("loader closed");
        });
    }

    QStringList take() {
        QStringList out = log;
        log.clear();
        return out;
    }
};
