#pragma once

#include "core/platform/FileSystemPaths.h"

// Folders of the Linux desktop. The temporary folder is private to the user (mode 0700 under
// the user's cache folder) rather than a fixed name in the shared /tmp.
class LinuxFileSystemPaths final : public FileSystemPaths {
    Q_OBJECT

public:
    using FileSystemPaths::FileSystemPaths;
    QString temporaryDirectory() const override;
};
