#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "support/TaskProbe.h"

// Runs a task to its end, handling events as they come (no polling sleeps), and returns how it
// ended; `done` stays false when it did not end within `timeoutMs`.
template <class T>
std::shared_ptr<TaskProbe<T>> runTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    auto result = probe(std::move(task));
    QDeadlineTimer deadline(timeoutMs);
    while (!result->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return result;
}

inline std::shared_ptr<TaskProbe<bool>> runTask(QCoro::Task<> task, int timeoutMs = 5000) {
    auto result = probe(std::move(task));
    QDeadlineTimer deadline(timeoutMs);
    while (!result->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return result;
}
