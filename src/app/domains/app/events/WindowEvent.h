#pragma once

#include <QString>

// A window event as the window control reports it ("focus", "blur", "minimize", ...),
// fired on the application event bus for every event the window control reports.
struct WindowEvent {
    QString eventName;
};
