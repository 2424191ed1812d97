#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "core/Export.h"

// The application's icon in the desktop's tray (status area) with its menu.
//
// Whether an icon is on screen depends on the desktop: `isShown()` is true only while the
// desktop shows it, and may change when the panel goes away or comes back.
class PARLORA_APP_EXPORT TrayIcon : public QObject {
    Q_OBJECT

public:
    struct MenuItem {
        enum class Kind { Action, CheckBox, Separator };
        Kind kind = Kind::Action;
        QString label;
        bool checked = false;
        bool enabled = true;
        std::function<void()> onClick;
    };

    using QObject::QObject;

    // Shows the icon with the image at `iconPath` (a resource path).
    virtual void initialize(const QString& iconPath) = 0;
    virtual void setIcon(const QString& iconPath) = 0;
    virtual void setMenu(const QList<MenuItem>& items) = 0;
    virtual void popUpMenu() = 0;
    virtual bool isShown() const = 0;

signals:
    void shownChanged(bool shown);
    // The icon was clicked with the primary button.
    void clicked();
    // The icon was clicked with the secondary button.
    void rightClicked();
};
