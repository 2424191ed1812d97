#!/usr/bin/env bash
# Resident memory after signing in to the stand-in's large account (2,000 live chats, 5,000
# visitors), on an Xvfb display whose OpenGL is Mesa's llvmpipe. Prints each run and the median.
#   bench/memory/measure.sh [path/to/parlora] [runs] [auto|software|gpu]
# "auto" leaves the renderer to Parlora, "gpu" makes it draw with OpenGL (llvmpipe here).
set -euo pipefail
cd "$(dirname "$0")/../.."
binary="$(realpath "${1:-${PARLORA_BUILD_DIR:-build}/src/host/parlora}")"
runs="${2:-3}"
renderer="${3:-auto}"
results="$(mktemp)"
trap 'rm -f "$results"' EXIT
for ((i = 1; i <= runs; i++)); do
    dbus-run-session -- bash scripts/with-keyring \
        xvfb-run -a -s "-screen 0 1280x720x24" \
        node bench/memory/signed_in_rss.js --app "$binary" --renderer "$renderer" | tee -a "$results"
done
echo "median RSS ($renderer): $(sed -E 's/.*"rssMiB":([0-9.]+).*/\1/' "$results" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }') MiB"
