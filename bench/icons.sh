#!/usr/bin/env bash
# What a window animating its icon costs a running korvane (one dock, its own Xvfb with openbox,
# session bus and home): a client rewrites its 1 MB `_NET_WM_ICON` RATE times a second for 10 s,
# first on a quiet machine, then beside BUSY processes that spin without pause. For each: the
# rewrites made, the processor time korvane spent meanwhile, and its main loop as _NET_WM_PING
# every 20 ms measures it. Figures only.
#   bench/icons.sh [BUILD_DIR] [RATE] [BUSY]   (defaults: build/default, 350, 3)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
rate="${2:-350}"
busy="${3:-3}"
cmake --build "$build" --target korvane korvane-ping-probe korvane-icon-rewriter >/dev/null

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 1280x800x24

bench_start_bus

bench_private_home
bench_start_korvane_with_one_dock "$build"

# korvane's user and system processor time so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$korvane/stat"; }
measure() {
    local before rewrites
    "$build/bench/korvane-ping-probe" "$window" 10 >"$work/probe" &
    local probe=$!
    before=$(ticks)
    rewrites=$("$build/bench/korvane-icon-rewriter" "$rate" 10)
    local spent=$(($(ticks) - before))
    wait $probe
    echo "$1: $rewrites rewrites in 10 s; korvane used $(awk -v t="$spent" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.2f", t / hz }') s of processor time; $(cat "$work/probe")"
}

echo "idle: $("$build/bench/korvane-ping-probe" "$window" 3)"
measure "quiet"
spinners=()
for _ in $(seq "$busy"); do
    sh -c 'while :; do :; done' &
    spinners+=($!)
    pids+=($!)
done
measure "beside $busy spinning processes"
for pid in "${spinners[@]}"; do kill "$pid"; done
