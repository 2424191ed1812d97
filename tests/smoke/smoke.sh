#!/usr/bin/env bash
# smoke.sh offscreen|xvfb PARLORA_BINARY
# Starts Parlora until its first frame and fails on any warning, critical or fatal message.
set -euo pipefail
platform="$1"
binary="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
printf '[api]\nbase_url=http://127.0.0.1:9\n' >"$work/parlora.conf"

export PARLORA_CONFIG="$work/parlora.conf" PARLORA_STARTUP_PROBE=quit
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run"
export QT_MESSAGE_PATTERN='%{type}|%{message}'
unset QT_QUICK_CONTROLS_STYLE

status=0
if [ "$platform" = xvfb ]; then
    QT_QPA_PLATFORM=xcb timeout 50 xvfb-run -a "$binary" >"$work/out" 2>&1 || status=$?
else
    QT_QPA_PLATFORM=offscreen timeout 50 "$binary" >"$work/out" 2>&1 || status=$?
fi
cat "$work/out"
if [ "$status" -ne 0 ]; then
    echo "FAIL: parlora ended with status $status"
    exit 1
fi
if ! grep -q '^startup-probe ' "$work/out"; then
    echo "FAIL: no first frame"
    exit 1
fi
if grep -Eq '^(warning|critical|fatal)\|' "$work/out"; then
    echo "FAIL: warnings during start-up"
    exit 1
fi
echo "PASS: first frame without warnings ($platform)"
