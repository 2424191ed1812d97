/*
 * Builds the temporary folder's path under the user's cache folder, creating missing parents and
 * setting its mode again on each call.
 */
#include "plugins/LinuxFileSystemPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString LinuxFileSystemPaths::temporaryDirectory() const {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/parlora/tmp");
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
