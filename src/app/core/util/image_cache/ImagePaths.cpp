/*
 * Picks the default avatar's address from the current configuration at each call; QML treats the
 * property as constant and does not follow later changes.
 */
#include "core/util/image_cache/ImagePaths.h"

#include "core/config/ConfigPaths.h"

QUrl ImagePaths::defaultPhoto() {
    if (AppConfig::current().cdnBaseUrl().isEmpty())
        return QUrl(QStringLiteral("qrc:/assets/images/default_avatar.svg"));
    return QUrl(getDefaultPhotoPath());
}
