#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>
#include <utility>

#include "core/Export.h"

class QNetworkAccessManager;
class SaveFileDialog;
class Feedback;

// What to download: a GET of `url` with the given request headers, read as bytes.
struct PARLORA_APP_EXPORT DownloadLink {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Raised by DSaver::saveAs when the file could not be downloaded or written.
class PARLORA_APP_EXPORT SaveAsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Downloads a file (the history and lead exports) and saves it where the operator chooses.
// One download runs at a time; its progress is observable (QML singleton `DSaver`), and one
// that fails or stalls shows the error toast.
class PARLORA_APP_EXPORT DSaver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // 0 to 1; -1 while the size is not known.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

public:
    static constexpr int defaultStallTimeoutMs = 30'000;

    // `dialog` asks where to save; without one (a platform with no dialog) nothing is saved and
    // the failure is shown. `stallTimeoutMs` ends a download that receives nothing that long.
    DSaver(SaveFileDialog* dialog, int stallTimeoutMs = defaultStallTimeoutMs,
           QObject* parent = nullptr);
    ~DSaver() override;

    // The registered saver, made on first use with the platform's save dialog.
    static DSaver* instance();
    static DSaver* create(QQmlEngine*, QJSEngine*) { return instance(); }

    // Fetches `link`, asks where to save it as `name` + "." + `extension`, and writes it there
    // at once (a cancelled dialog leaves no file). A failed or stalled download shows the error
    // toast and raises SaveAsError before any dialog opens; so does a failed write. While
    // another download runs, the call does nothing.
    QCoro::Task<> saveAs(QString extension, DownloadLink link, QString name);

    bool busy() const { return m_busy; }
    qreal progress() const { return m_progress; }

signals:
    void busyChanged();
    void progressChanged();

private:
    QCoro::Task<QByteArray> download(const DownloadLink& link);
    void setBusy(bool busy);
    void setProgress(qreal progress);
    [[noreturn]] void fail(const QString& reason);

    QPointer<SaveFileDialog> m_dialog;
    int m_stallTimeoutMs;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_busy = false;
    qreal m_progress = -1;
};
