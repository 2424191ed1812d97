#pragma once

#include <QString>

#include <functional>
#include <optional>

// One desktop notification: its texts, the chat widget it belongs to (which picks its sound)
// and what a click on it does.
struct NotifyElement {
    NotifyElement(QString text, QString title, std::optional<qint64> widgetId = std::nullopt)
        : title(std::move(title)), text(std::move(text)), widgetId(widgetId) {}

    QString title;
    QString text;
    std::optional<qint64> widgetId;
    std::function<void()> clickAction;
};
