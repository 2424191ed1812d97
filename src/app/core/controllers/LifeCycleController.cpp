/*
 * Turns Qt's application states into lifecycle states and announces changes. onInit() starts at
 * Resumed and connects to Qt, whose later reports pass through fromApplicationState() into
 * setLifecycleState().
 */
#include "core/controllers/LifeCycleController.h"

#include <QDebug>
#include <QGuiApplication>

LifeCycleController::LifeCycleController(QObject* parent) : QObject(parent) {}

void LifeCycleController::onInit() {
    qDebug() << "onInit";
    m_state = State::Resumed;
    emit lifecycleStateChanged();
    // Under a plain QCoreApplication the cast gives null, so nothing is connected and the state
    // changes only through direct calls to setLifecycleState().
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(
            app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setLifecycleState(fromApplicationState(state)); });
}

LifeCycleController::State LifeCycleController::fromApplicationState(Qt::ApplicationState state) {
    switch (state) {
        case Qt::ApplicationActive:
            return State::Resumed;
        case Qt::ApplicationInactive:
            return State::Inactive;
        case Qt::ApplicationHidden:
            return State::Hidden;
        case Qt::ApplicationSuspended:
            return State::Paused;
    }
    return State::Inactive;
}

void LifeCycleController::setLifecycleState(State state) {
    switch (state) {
        case State::Detached:
            qDebug() << "onDetached";
            break;
        case State::Resumed:
            qDebug() << "onResumed";
            break;
        case State::Inactive:
            qDebug() << "onInactive";
            break;
        case State::Paused:
            qDebug() << "onPaused";
            break;
        case State::Hidden:
            break;
    }
    // A repeated state is logged above but goes no further, so the signal stands for a real
    // change: Resumed after Resumed emits nothing.
    if (state == m_state)
        return;
    m_state = state;
    emit lifecycleStateChanged();
}
