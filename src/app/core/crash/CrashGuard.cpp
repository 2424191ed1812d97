/*
 * Turns a caught exception into text, prints it, then hands it to the registered reporter.
 * Printing comes first, so the message is logged even without a reporter.
 */
#include "core/crash/CrashGuard.h"

#include <QDebug>

#include "core/crash/CrashReporter.h"
#include "core/registry/Registry.h"

void CrashGuard::run(const char* where, const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        report(std::current_exception(), where);
    }
}

void CrashGuard::report(std::exception_ptr error, const char* where) {
    report(describe(error), where);
}

void CrashGuard::report(const QString& message, const char* where) {
    qCritical().noquote() << "error in" << where << ":" << message;
    if (auto* reporter = Registry::instance().find<CrashReporter>())
        reporter->capture(message, QString::fromUtf8(where));
}

QString CrashGuard::describe(std::exception_ptr error) {
    try {
        // An exception_ptr can only be inspected by rethrowing it, and rethrowing a null one is
        // undefined, hence the test.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return QStringLiteral("no error");
}
