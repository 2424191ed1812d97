#include "core/async/Detach.h"

#include "core/crash/CrashGuard.h"

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, const char* where) {
    try {
        co_await std::move(task);
    } catch (...) {
        CrashGuard::report(std::current_exception(), where);
    }
}

}  // namespace

void detach(QCoro::Task<> task, const char* where) {
    // QCoro tasks start eagerly and keep running after their handle is dropped.
    guarded(std::move(task), where);
}
