/*
 * Turns a window's signals and close events into named window events, and passes commands on to
 * that window. Focus, visibility and state arrive as signals; closing is caught by an event
 * filter, which can veto it. The window is not owned, so the methods that use it check the pointer
 * first and do nothing, or give an empty or false answer, once it is gone.
 */
#include "plugins/QuickWindowControl.h"

#include <QCloseEvent>

QuickWindowControl::QuickWindowControl(QWindow& window, QObject* parent)
    : WindowControl(parent), m_window(&window), m_lastState(window.windowState()) {
    window.installEventFilter(this);
    connect(&window, &QWindow::activeChanged, this, [this] {
        emit windowEvent(m_window->isActive() ? QStringLiteral("focus") : QStringLiteral("blur"));
    });
    connect(&window, &QWindow::visibleChanged, this, [this](bool visible) {
        emit windowEvent(visible ? QStringLiteral("show") : QStringLiteral("hide"));
    });
    connect(&window, &QWindow::windowStateChanged, this, &QuickWindowControl::onStateChanged);
}

void QuickWindowControl::onStateChanged(Qt::WindowState state) {
    const Qt::WindowState previous = m_lastState;
    // Stored before the emits, so that a state change made by a listener is compared with the new
    // state, not the old one.
    m_lastState = state;
    switch (state) {
        case Qt::WindowMinimized:
            emit windowEvent(QStringLiteral("minimize"));
            break;
        case Qt::WindowMaximized:
            emit windowEvent(QStringLiteral("maximize"));
            break;
        case Qt::WindowFullScreen:
            emit windowEvent(QStringLiteral("enter-full-screen"));
            break;
        // Leaving a special state is named after the state left: minimized to normal gives
        // "restore". Going from minimized straight to maximized gives "maximize" and no "restore".
        default:
            if (previous == Qt::WindowMinimized)
                emit windowEvent(QStringLiteral("restore"));
            else if (previous == Qt::WindowMaximized)
                emit windowEvent(QStringLiteral("unmaximize"));
            else if (previous == Qt::WindowFullScreen)
                emit windowEvent(QStringLiteral("leave-full-screen"));
            break;
    }
}

bool QuickWindowControl::eventFilter(QObject* watched, QEvent* event) {
    // "close" is emitted even when the close is then prevented. Returning true keeps the event
    // from the window, and ignoring it tells Qt that the window stays open.
    if (watched == m_window && event->type() == QEvent::Close) {
        emit windowEvent(QStringLiteral("close"));
        if (m_preventClose) {
            event->ignore();
            emit closeRequested();
            return true;
        }
    }
    return WindowControl::eventFilter(watched, event);
}

void QuickWindowControl::setMinimumSize(const QSize& size) {
    if (m_window)
        m_window->setMinimumSize(size);
}

void QuickWindowControl::setSize(const QSize& size) {
    if (m_window)
        m_window->resize(size);
}

QString QuickWindowControl::title() const {
    return m_window ? m_window->title() : QString();
}

void QuickWindowControl::setTitle(const QString& title) {
    if (m_window)
        m_window->setTitle(title);
}

void QuickWindowControl::show() {
    if (!m_window)
        return;
    // Clears the minimized bit alone and passes the other state flags on unchanged.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
}

void QuickWindowControl::hide() {
    if (m_window)
        m_window->hide();
}

void QuickWindowControl::minimize() {
    if (m_window)
        m_window->showMinimized();
}

void QuickWindowControl::focus() {
    if (!m_window)
        return;
    // Raising only changes the stacking order; keyboard focus is a separate request, which the
    // window system may refuse.
    m_window->raise();
    m_window->requestActivate();
}

void QuickWindowControl::close() {
    // This leads to a close event, so the filter above can keep the window open here too.
    if (m_window)
        m_window->close();
}

bool QuickWindowControl::isVisible() const {
    return m_window && m_window->isVisible();
}

bool QuickWindowControl::isMinimized() const {
    return m_window && (m_window->windowStates() & Qt::WindowMinimized);
}

bool QuickWindowControl::isFocused() const {
    return m_window && m_window->isActive();
}
