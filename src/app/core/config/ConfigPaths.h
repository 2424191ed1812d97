#pragma once

#include <QString>

#include "core/Export.h"
#include "core/config/AppConfig.h"

// Image addresses built from the configured service addresses.

// The avatar of users and visitors without a photo: the CDN address + "/img/avatars/nophoto.png".
PARLORA_APP_EXPORT QString getDefaultPhotoPath(const AppConfig& config = AppConfig::current());

// The icon of an attachment by its file extension, on the REST API's site.
PARLORA_APP_EXPORT QString getDocumentIcoPath(const QString& extension,
                                              const AppConfig& config = AppConfig::current());

// A file address that may come without a host: an absolute web address (one that starts with
// a scheme such as "https:") stays as it is, anything else is put behind the site address.
PARLORA_APP_EXPORT QString
getDocumentIcoPathReanimate(const QString& path, const AppConfig& config = AppConfig::current());
