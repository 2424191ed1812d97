/*
 * Downloads a file completely into memory, then asks for a path and writes the bytes there. saveAs
 * drives the sequence, with download as its first step and the busy flag admitting one run at a
 * time. The saver may be destroyed while either coroutine is suspended, so both hold a QPointer to
 * it and test that after resuming, before touching members. Failures go through fail, which shows
 * the toast and throws.
 */
#include "core/util/libs/saver/DSaver.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <QCoro/QCoroNetworkReply>

#include "core/language/LocaleKeys.h"
#include "core/platform/PluginRegistry.h"
#include "core/platform/SaveFileDialog.h"
#include "core/registry/Registry.h"
#include "core/util/feedback/Feedback.h"

Q_LOGGING_CATEGORY(lcSaver, "parlora.saver")

namespace {

// Clears the busy state on every way out of saveAs.
template <class F>
struct ScopeExit {
    F run;
    ~ScopeExit() { run(); }
};
template <class F>
ScopeExit(F) -> ScopeExit<F>;

}  // namespace

DSaver::DSaver(SaveFileDialog* dialog, int stallTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_dialog(dialog)
    , m_stallTimeoutMs(stallTimeoutMs)
    , m_network(std::make_unique<QNetworkAccessManager>()) {
    // The request carries the access token: it never follows a redirect to another origin.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

DSaver::~DSaver() = default;

// The dialog is looked up when the saver is made; without a plugin registry it is null, and saveAs
// then fails after the download.
DSaver* DSaver::instance() {
    return Registry::instance().findOrCreate<DSaver>(
        [] {
            auto* plugins = Registry::instance().find<PluginRegistry>();
            return new DSaver(plugins ? plugins->get<SaveFileDialog>() : nullptr);
        },
        {}, true);
}

void DSaver::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void DSaver::setProgress(qreal progress) {
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged();
}

// The toast text is generic; the reason travels in the exception alone.
void DSaver::fail(const QString& reason) {
    if (auto* feedback = Feedback::instance())
        feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    throw SaveAsError(reason.toStdString());
}

QCoro::Task<QByteArray> DSaver::download(const DownloadLink& link) {
    QNetworkRequest request(link.url);
    for (const auto& [name, value] : link.headers) request.setRawHeader(name, value);
    request.setTransferTimeout(m_stallTimeoutMs);
    // The network manager owns the reply and dies with the saver, so the reply can vanish during
    // the wait too.
    QPointer<QNetworkReply> reply = m_network->get(request);
    QPointer<DSaver> self(this);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // 512 of 2048 bytes gives 0.25; a reply that does not announce its size gives -1.
        setProgress(total > 0 ? qreal(received) / qreal(total) : -1);
    });
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await std::move(finished);
    // Thrown directly rather than through fail, so no toast appears for a saver that is gone.
    if (!self || !reply)
        throw SaveAsError("download abandoned");
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        // The transfer timeout aborts the request, which Qt reports as a cancelled operation.
        const QString reason = reply->error() == QNetworkReply::OperationCanceledError
                                   ? QStringLiteral("the download stalled")
                                   : QStringLiteral("download failed: ") + reply->errorString();
        fail(reason);
    }
    co_return reply->readAll();
}

QCoro::Task<> DSaver::saveAs(QString extension, DownloadLink link, QString name) {
    // Nothing suspends between this check and setBusy(true), so a second call on the same thread
    // cannot slip in between.
    if (m_busy) {
        qCInfo(lcSaver) << "a download is already running; this one is not started";
        co_return;
    }
    QPointer<DSaver> self(this);
    setBusy(true);
    setProgress(-1);
    // The guard runs on exceptions as well, and holds its own QPointer because this coroutine can
    // outlive the saver.
    ScopeExit done{[self] {
        if (self)
            self->setBusy(false);
    }};

    // download takes the link by reference; it stays valid because `link` lives in this
    // coroutine's frame until the await is over.
    auto downloading = download(link);
    const QByteArray bytes = co_await downloading;
    if (!self)
        co_return;
    if (!m_dialog)
        fail(QStringLiteral("no save dialog on this platform"));

    const QString suggested = name + u'.' + extension;
    auto choosing = m_dialog->chooseSavePath(suggested, QStringLiteral("application/octet-stream"));
    const std::optional<QString> path = co_await choosing;
    if (!self || !path || path->isEmpty())
        co_return;

    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("could not write ") + *path + QStringLiteral(": ") +
             file.errorString());
    qCInfo(lcSaver) << "saved" << bytes.size() << "bytes";
}
