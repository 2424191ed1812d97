#!/usr/bin/env bash
# Resident memory after signing in to the stand-in's large account (2,000 live chats, 5,000
# visitors), on an Xvfb display whose OpenGL is Mesa's llvmpipe. Prints each run and the median.
#   bench/memory/measure.sh [path/to/parlora] [runs] [auto|software|gpu] [screenshot dir]
# "auto" leaves the renderer to Parlora, "gpu" makes it draw with OpenGL (llvmpipe here).
set -euo pipefail
cd "$(dirname "$0")/../.."
binary="$(realpath "${1:-${PARLORA_BUILD_DIR:-build}/src/host/parlora}")"
runs="${2:-3}"
renderer="${3:-auto}"
shots=()
[ -n "${4:-}" ] && shots=(--shots "$(realpath "$4")")
results="$(mktemp)"
trap 'rm -f "$results"' EXIT
for ((i = 1; i <= runs; i++)); do
    dbus-run-session -- bash scripts/with-keyring \
        xvfb-run -a -s "-screen 0 1280x720x24" \
        node bench/memory/signed_in_rss.js --app "$binary" --renderer "$renderer" "${shots[@]}" | tee -a "$results"
done
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "median RSS ($renderer): $(grep -o '"rssMiB":[0-9.]*' "$results" | cut -d: -f2 | median) MiB"
echo "median CPU ($renderer): $(grep -o '"cpuMs":[0-9.]*' "$results" | cut -d: -f2 | median) ms"
