#pragma once

#include <functional>

class QQuickWindow;
class TimeSource;

// Runs `work` once, on the window's thread, right after `window` has shown its first frame,
// or after `fallbackMs` on `time` if no frame comes by then (a window that is never exposed).
// Start-up work the first frame does not need waits for it this way, so the window fills
// sooner.
void runAfterFirstFrame(QQuickWindow& window, TimeSource& time, int fallbackMs,
                        std::function<void()> work);
