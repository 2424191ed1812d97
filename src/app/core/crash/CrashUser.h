#pragma once

#include <QString>

// The operator a crash report is attributed to.
struct CrashUser {
    QString id;  // the operator's id in decimal
    QString email;
};
