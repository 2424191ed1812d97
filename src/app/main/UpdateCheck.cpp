/*
 * Hands the updater its feed address, then starts a detached coroutine that waits on the given
 * clock and asks for one check.
 */
#include "main/UpdateCheck.h"

#include <QDebug>
#include <QPointer>

#include "core/async/Detach.h"
#include "core/config/AppConfig.h"
#include "core/platform/AppUpdater.h"
#include "core/time/TimeSource.h"

namespace {

constexpr int kUpdateCheckDelayMs = 1000;

// The updater may be destroyed during the wait, hence the weak pointer; `time` is a plain
// reference and must outlive the wait.
QCoro::Task<> checkLater(QPointer<AppUpdater> updater, TimeSource& time) {
    co_await delay(time, kUpdateCheckDelayMs);
    if (updater)
        updater->checkForUpdates();
}

}  // namespace

void scheduleUpdateCheck(AppUpdater& updater, const AppConfig& config, TimeSource& time) {
    if (!config.isConfigured(AppConfig::kUpdatesFeedUrl)) {
        qInfo() << "The update feed is not configured: no update check";
        return;
    }
    updater.setFeedUrl(QUrl(config.updatesFeedUrl()));
    detach(checkLater(&updater, time), "update check");
}
