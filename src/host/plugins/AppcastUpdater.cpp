/*
 * Downloads the release feed, picks the highest version in it and reports by signal how that
 * compares with the running one. checkForUpdates starts the request and onFeed finishes it, with
 * m_checking set in between so that only one request runs at a time. The parsing in newestRelease
 * is static and touches no member, and its exception is turned into checkFailed by onFeed.
 */
#include "plugins/AppcastUpdater.h"

#include <QDebug>
#include <QNetworkReply>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

// Release attributes and elements of the appcast namespace, matched by local name.
const QString kVersion = QStringLiteral("version");
const QString kShortVersion = QStringLiteral("shortVersionString");

}  // namespace

AppcastUpdater::AppcastUpdater(QString currentVersion, QObject* parent)
    : AppUpdater(parent), m_currentVersion(std::move(currentVersion)) {
    // Redirects are followed, but not from https down to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void AppcastUpdater::checkForUpdates() {
    if (m_feedUrl.isEmpty()) {
        emit checkFailed(QStringLiteral("the update feed is not configured"));
        return;
    }
    // A call during a running check is dropped without a signal of its own; the running check
    // reports for both.
    if (m_checking)
        return;
    m_checking = true;
    QNetworkRequest request(m_feedUrl);
    // A stalled transfer is aborted after 30 seconds, which still emits finished, so m_checking
    // cannot stay set for good.
    request.setTransferTimeout(30'000);
    QNetworkReply* reply = m_network.get(request);
    // With `this` as the context object, the lambda no longer runs once the updater is destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFeed(reply); });
}

void AppcastUpdater::onFeed(QNetworkReply* reply) {
    // The reply is still emitting its signal here, so it must not be deleted directly.
    reply->deleteLater();
    // Cleared before the early returns below, so a failed check does not block the next one.
    m_checking = false;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "Update check failed:" << reply->errorString();
        emit checkFailed(reply->errorString());
        return;
    }
    std::optional<Release> newest;
    try {
        newest = newestRelease(reply->readAll());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Update feed unreadable:" << error.what();
        emit checkFailed(QString::fromUtf8(error.what()));
        return;
    }
    const QVersionNumber current = QVersionNumber::fromString(m_currentVersion);
    // Versions compare number by number, so 1.10.0 beats 1.9.0, which a text comparison would
    // reverse. An equal version counts as no update.
    if (newest && QVersionNumber::fromString(newest->version) > current) {
        qInfo().noquote() << "Update available:" << newest->version << "(running"
                          << m_currentVersion << "); install it with the package manager";
        emit updateAvailable(newest->version, newest->downloadUrl);
    } else {
        emit updateNotAvailable();
    }
}

std::optional<AppcastUpdater::Release> AppcastUpdater::newestRelease(const QByteArray& appcast) {
    QXmlStreamReader xml(appcast);
    std::optional<Release> newest;
    Release item;
    QString itemVersion, itemShortVersion;
    bool inItem = false;
    // Runs at the end of an item, when its child elements and enclosure have both been read,
    // whatever their order.
    auto offer = [&] {
        // The display version names the release; the build version stands in without it.
        item.version = itemShortVersion.isEmpty() ? itemVersion : itemShortVersion;
        const QVersionNumber number = QVersionNumber::fromString(item.version);
        // An item whose version does not start with a number is skipped rather than failing the
        // whole feed.
        if (number.isNull())
            return;
        // The strict comparison keeps the earlier item when two carry the same version.
        if (!newest || number > QVersionNumber::fromString(newest->version))
            newest = item;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("item")) {
                inItem = true;
                item = {};
                itemVersion.clear();
                itemShortVersion.clear();
            } else if (inItem && name == QLatin1String("enclosure")) {
                const auto attributes = xml.attributes();
                item.downloadUrl = QUrl(attributes.value(QStringLiteral("url")).toString());
                for (const auto& attribute : attributes) {
                    // Attributes fill only what is still empty, while the child elements below
                    // overwrite, so an element wins over an attribute in either order.
                    if (attribute.name() == kVersion && itemVersion.isEmpty())
                        itemVersion = attribute.value().toString().trimmed();
                    else if (attribute.name() == kShortVersion && itemShortVersion.isEmpty())
                        itemShortVersion = attribute.value().toString().trimmed();
                }
            } else if (inItem && name == kVersion) {
                itemVersion = xml.readElementText().trimmed();
            } else if (inItem && name == kShortVersion) {
                itemShortVersion = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            // Elements between items, such as those of the channel itself, are ignored from here
            // until the next item starts.
            inItem = false;
            offer();
        }
    }
    // The loop also ends on a parse error, so this check must follow it; releases read before the
    // error are discarded.
    if (xml.hasError())
        throw std::runtime_error("appcast is not well-formed XML: " +
                                 xml.errorString().toStdString());
    return newest;
}
