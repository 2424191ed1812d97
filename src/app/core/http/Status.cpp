/*
 * Gives each Status its fixed text through a switch without a default.
 */
#include "core/http/Status.h"

QString toString(Status status) {
    switch (status) {
        case Status::Success:
            return QStringLiteral("Status.Success");
        case Status::Error:
            return QStringLiteral("Status.Error");
        case Status::EntityError:
            return QStringLiteral("Status.EntityError");
        case Status::ConnectivityError:
            return QStringLiteral("Status.ConnectivityError");
    }
    // Reached only by a number cast to Status that names none of its values; it reads as an error.
    return QStringLiteral("Status.Error");
}
