#include "core/config/ConfigPaths.h"

#include <QRegularExpression>

QString getDefaultPhotoPath(const AppConfig& config) {
    return config.cdnBaseUrl() + QStringLiteral("/img/avatars/nophoto.png");
}

QString getDocumentIcoPath(const QString& extension, const AppConfig& config) {
    return config.apiSiteUrl() + QStringLiteral("/common/images/files/icon-file-") + extension +
           QStringLiteral("@2x.png");
}

QString getDocumentIcoPathReanimate(const QString& path, const AppConfig& config) {
    // A relative path may well contain "http" ("/files/http-guide.pdf"); only a scheme at the
    // start makes an address absolute.
    static const QRegularExpression absolute(QStringLiteral("^https?://"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (absolute.match(path).hasMatch())
        return path;
    return config.apiSiteUrl() + path;
}
