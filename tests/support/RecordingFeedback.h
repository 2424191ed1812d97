#pragma once

#include <QString>
#include <QStringList>

#include "core/util/feedback/Feedback.h"

// Feedback that records what it was asked to show: toasts as "title|subtitle" (the subtitle
// empty when there is none), snackbars as "title|message", and the loaders opened and closed.
class RecordingFeedback final : public Feedback {
public:
    QStringList toasts;
    QStringList snackBars;
    int opened = 0;
    int closed = 0;

    void dToast(const QString& title, const std::optional<QString>& subtitle, ToastTypes) override {
        toasts << title + u'|' + subtitle.value_or(QString());
    }
    void snackBar(const QString& title, const QString& message) override {
        snackBars << title + u'|' + message;
    }
    void showPopover(const QString&, const QPointF&) override {}
    LoaderHandle screenLoader() override {
        ++opened;
        return LoaderHandle([this] { ++closed; });
    }
};
