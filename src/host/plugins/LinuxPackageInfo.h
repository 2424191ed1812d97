#pragma once

#include "core/platform/AppPackageInfo.h"

// Version and build number of the running build, as the build system stamped them.
class LinuxPackageInfo final : public AppPackageInfo {
    Q_OBJECT

public:
    LinuxPackageInfo(QString version, QString buildNumber, QObject* parent = nullptr)
        : AppPackageInfo(parent)
        , m_version(std::move(version))
        , m_buildNumber(std::move(buildNumber)) {}
    QString version() const override { return m_version; }
    QString buildNumber() const override { return m_buildNumber; }

private:
    QString m_version;
    QString m_buildNumber;
};
