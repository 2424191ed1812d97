#pragma once

class QQuickWindow;

// Start-up measurement for the smoke test and the start-up benchmark. With
// PARLORA_STARTUP_PROBE set, the first frame of `window` prints one line to standard output:
// "startup-probe frame-epoch-ms=<wall clock at the first frame> rss-kb=<resident memory>";
// with the value "quit" the application then quits.
void installStartupProbe(QQuickWindow& window);
