#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/Export.h"
#include "core/util/libs/saver/DSaver.h"

class ApiProvider;

// A list exported by the REST API: a GET of <API base><path>?<filter query> carrying the bearer
// header as it is now, for DSaver to fetch.
PARLORA_APP_EXPORT DownloadLink apiExportLink(ApiProvider& api, const QString& path,
                                              const QString& filterQuery);

// Saves an export where the operator chooses. A failure has been shown by the saver and is only
// logged here; without a saver nothing happens.
PARLORA_APP_EXPORT QCoro::Task<> saveApiExport(DownloadLink link, QString extension,
                                               QString suggestedName);
