#!/usr/bin/env bash
# Start-up of the real executable under Xvfb: time from launching the process to its first
# frame, and the resident memory at that frame. Prints each run and the median of five.
#   bench/startup/measure.sh [path/to/parlora] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
binary="$(realpath "${1:-${PARLORA_BUILD_DIR:-build}/src/host/parlora}")"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
printf '[api]\nbase_url=http://127.0.0.1:9\n' >"$work/parlora.conf"
export PARLORA_CONFIG="$work/parlora.conf" PARLORA_STARTUP_PROBE=quit QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run"

# One X server for every run, so its own start-up is not counted.
xvfb-run -a bash -c '
    binary="$1"; runs="$2"
    for ((i = 1; i <= runs; i++)); do
        start=$(date +%s%3N)
        line=$("$binary" 2>/dev/null | grep "^startup-probe ")
        frame=$(sed -E "s/.*frame-epoch-ms=([0-9]+).*/\1/" <<<"$line")
        rss=$(sed -E "s/.*rss-kb=([0-9]+).*/\1/" <<<"$line")
        echo "$((frame - start)) $rss"
    done
' _ "$binary" "$runs" >"$work/results"

awk '{ printf "run %d: first frame %d ms, RSS %.1f MiB\n", NR, $1, $2 / 1024 }' "$work/results"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median first frame: $(cut -d' ' -f1 "$work/results" | median) ms"
echo "median RSS: $(cut -d' ' -f2 "$work/results" | median | awk '{ printf "%.1f", $1 / 1024 }') MiB"
