/*
 * Turns an API path and filter into an authorised download link, and runs such a link through the
 * saver, ending its SaveAsError here.
 */
#include "core/util/libs/saver/ApiExport.h"

#include <QLoggingCategory>

#include "core/http/ApiProvider.h"

Q_LOGGING_CATEGORY(lcApiExport, "parlora.saver.export")

DownloadLink apiExportLink(ApiProvider& api, const QString& path, const QString& filterQuery) {
    // A base ending in "/v1/" and a path "/leads" join as "/v1/leads", without a doubled slash.
    QString base = api.apiBaseAddress().toString(QUrl::FullyEncoded);
    while (base.endsWith(u'/')) base.chop(1);
    DownloadLink link;
    link.url = QUrl(base + path + u'?' + filterQuery, QUrl::StrictMode);
    if (const auto& token = api.token())
        link.headers.append({"Authorization", "Bearer " + token->toUtf8()});
    return link;
}

QCoro::Task<> saveApiExport(DownloadLink link, QString extension, QString suggestedName) {
    DSaver* saver = DSaver::instance();
    if (!saver)
        co_return;
    try {
        // `link` is owned by this coroutine until it is moved on. Exceptions other than
        // SaveAsError still reach the awaiting caller.
        auto saving = saver->saveAs(extension, std::move(link), suggestedName);
        co_await saving;
    } catch (const SaveAsError& error) {
        qCInfo(lcApiExport) << "the export" << suggestedName << "did not complete:" << error.what();
    }
}
