#pragma once

#include <QNetworkAccessManager>
#include <QVersionNumber>

#include <optional>

#include "core/platform/AppUpdater.h"

// Reads an appcast feed (RSS 2.0 whose items carry the version of a release and its download)
// and compares its newest release with the running version. Installing is left to the
// package manager.
class AppcastUpdater final : public AppUpdater {
    Q_OBJECT

public:
    struct Release {
        QString version;
        QUrl downloadUrl;
    };

    AppcastUpdater(QString currentVersion, QObject* parent = nullptr);

    void setFeedUrl(const QUrl& feedUrl) override { m_feedUrl = feedUrl; }
    QUrl feedUrl() const override { return m_feedUrl; }
    void checkForUpdates() override;

    // The newest release of an appcast document; none when the document holds no release
    // with a readable version. Throws std::runtime_error on a document that is not XML.
    static std::optional<Release> newestRelease(const QByteArray& appcast);

private:
    void onFeed(QNetworkReply* reply);

    QString m_currentVersion;
    QUrl m_feedUrl;
    QNetworkAccessManager m_network;
    bool m_checking = false;
};
