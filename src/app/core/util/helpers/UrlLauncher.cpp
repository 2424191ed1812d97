/*
 * Sends an address to the system handler only after canOpenUrl has passed it, and turns each
 * failure into false plus a log line or a report.
 */
#include "core/util/helpers/UrlLauncher.h"

#include <QDesktopServices>
#include <QLoggingCategory>

#include "core/crash/CrashGuard.h"

Q_LOGGING_CATEGORY(lcUrlLauncher, "parlora.links")

bool UrlLauncher::canOpenUrl(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    // These schemes carry no host: in "tel:123" the part after the colon is the path, so an empty
    // path means there is nobody to write to or call.
    if (scheme == u"mailto" || scheme == u"tel")
        return !url.path().isEmpty();
    return false;
}

QUrl UrlLauncher::urlFromText(const QString& text) {
    return QUrl(text.trimmed(), QUrl::TolerantMode);
}

bool UrlLauncher::openUrl(const QUrl& url) {
    if (!canOpenUrl(url)) {
        qCWarning(lcUrlLauncher) << "refused to open an address with scheme"
                                 << url.scheme().left(32);
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        CrashGuard::report(QStringLiteral("Could not launch ") + url.toString(), "UrlLauncher");
        return false;
    }
    return true;
}
