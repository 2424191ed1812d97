#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include "core/Export.h"

// The main window as the application code sees it: size limits, title, close prevention and
// the window's own events. The host registers the implementation; tests register a fake.
//
// While closing is prevented, a close request (the title bar's close button) does not close
// the window: the control reports it through `closeRequested` and the application decides.
class PARLORA_APP_EXPORT WindowControl : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setMinimumSize(const QSize& size) = 0;
    virtual void setSize(const QSize& size) = 0;
    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;

    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void minimize() = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void focus() = 0;
    // Closes the window unless closing is prevented, in which case it is a close request.
    virtual void close() = 0;

    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isFocused() const = 0;

signals:
    // A close request arrived while closing is prevented.
    void closeRequested();
    // The window's events by name: "focus", "blur", "show", "hide", "minimize", "maximize",
    // "unmaximize", "restore", "close".
    void windowEvent(const QString& eventName);
};
