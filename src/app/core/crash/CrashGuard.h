#pragma once

#include <QString>

#include <exception>
#include <functional>

#include "core/Export.h"

// The application-wide guard: every error that nothing else catches ends here. It is printed
// and handed to the `CrashReporter` held in the registry, and the application goes on.
class PARLORA_APP_EXPORT CrashGuard final {
public:
    // Runs `body`, reporting whatever it throws. `where` names the caller in the report.
    static void run(const char* where, const std::function<void()>& body);

    static void report(std::exception_ptr error, const char* where);
    static void report(const QString& message, const char* where);

    static QString describe(std::exception_ptr error);
};
