#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "core/Export.h"

// Looks for newer versions of the application in an appcast feed. On Linux the package
// manager installs updates; the updater only reports what the feed offers.
class PARLORA_APP_EXPORT AppUpdater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setFeedUrl(const QUrl& feedUrl) = 0;
    virtual QUrl feedUrl() const = 0;
    // Fetches the feed and reports the outcome through one of the signals below.
    virtual void checkForUpdates() = 0;

signals:
    void updateAvailable(const QString& version, const QUrl& downloadUrl);
    void updateNotAvailable();
    void checkFailed(const QString& reason);
    // The updater is about to quit the application to install an update.
    void beforeQuitForUpdate();
};
