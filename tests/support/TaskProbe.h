#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "core/crash/CrashGuard.h"

// Runs a task without awaiting it and records how it ended, so a test can start several
// requests at once and check, with QTRY_*, which finished and with what.
template <class T>
struct TaskProbe {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    QString errorText() const { return error ? CrashGuard::describe(error) : QString(); }
};

template <class T>
std::shared_ptr<TaskProbe<T>> probe(QCoro::Task<T> task) {
    auto state = std::make_shared<TaskProbe<T>>();
    [](QCoro::Task<T> inner, std::shared_ptr<TaskProbe<T>> out) -> QCoro::Task<> {
        try {
            out->value = co_await std::move(inner);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), state);
    return state;
}

inline std::shared_ptr<TaskProbe<bool>> probe(QCoro::Task<> task) {
    return probe([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}
