/*
 * Declares a controller for a window it does not own, with commands going to the window and its
 * changes coming back as signals.
 */
#pragma once

#include <QPointer>
#include <QWindow>

#include "core/platform/WindowControl.h"

// The window control over the host's main window.
class QuickWindowControl final : public WindowControl {
    Q_OBJECT

public:
    explicit QuickWindowControl(QWindow& window, QObject* parent = nullptr);

    void setMinimumSize(const QSize& size) override;
    void setSize(const QSize& size) override;
    QString title() const override;
    void setTitle(const QString& title) override;
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    bool isPreventClose() const override { return m_preventClose; }
    void show() override;
    void hide() override;
    void minimize() override;
    void focus() override;
    void close() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    bool isFocused() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onStateChanged(Qt::WindowState state);

    // Becomes null by itself when the window is destroyed.
    QPointer<QWindow> m_window;
    // The state last reported; the constructor replaces this default with the window's actual
    // state.
    Qt::WindowState m_lastState = Qt::WindowNoState;
    // Read on each close event: true keeps the window open and emits closeRequested instead.
    bool m_preventClose = false;
};
