#pragma once

#include <QCoro/QCoroTask>

#include "core/Export.h"

// Starts a task that nobody awaits. Whatever it throws goes to the crash-report guard
// (a dropped QCoro task would otherwise swallow it).
PARLORA_APP_EXPORT void detach(QCoro::Task<> task, const char* where = "detached task");

template <class T>
void detach(QCoro::Task<T> task, const char* where = "detached task") {
    detach([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)),
           where);
}
