/*
 * Arms a one-shot measurement on the window when the environment variable is non-empty: the first
 * presented frame queues a call that prints the wall clock and the resident memory read from
 * /proc, and may then end the program.
 */
#include "main/StartupProbe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Gives -1 when the status file cannot be opened or holds no matching line, so the probe still
// prints its line.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression vmRss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"),
                                          QRegularExpression::MultilineOption);
    const auto match = vmRss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

void installStartupProbe(QQuickWindow& window) {
    const QByteArray mode = qgetenv("PARLORA_STARTUP_PROBE");
    if (mode.isEmpty())
        return;
    // The threaded render loop emits frameSwapped on its own thread: the connection is queued
    // and ends at the first emission.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [quit = mode == "quit"] {
            std::printf("startup-probe frame-epoch-ms=%lld rss-kb=%lld\n",
                        QDateTime::currentMSecsSinceEpoch(), residentKb());
            // Standard output is fully buffered when it goes to a pipe, so without the flush a
            // reader would wait for the line until exit.
            std::fflush(stdout);
            if (quit)
                QCoreApplication::quit();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}
