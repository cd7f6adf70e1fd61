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

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
read -r number <"$work/display"
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done

export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 &
pids+=($!)
until [ -S "$work/bus" ]; do sleep 0.05; done

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/runtime"
mkdir -p "$XDG_CONFIG_HOME/Korvane" "$XDG_DATA_HOME/Korvane/docks" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<plist version="1.0"><dict><key>onboardingCompleted</key><true/></dict></plist>' \
    >"$XDG_CONFIG_HOME/Korvane/com.korvane.app.plist"
printf '%s\n' '{"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "name": "Work",
    "frame": {"x": 0, "y": 0, "width": 400, "height": 72}}' \
    >"$XDG_DATA_HOME/Korvane/docks/6B29FC40-CA47-1067-B31D-00DD010662DA.json"
QT_QPA_PLATFORM=xcb "$build/src/app/korvane" >"$work/korvane.log" 2>&1 &
korvane=$!
pids+=($korvane)
until grep -q "Korvane boot complete." "$work/korvane.log"; do sleep 0.1; done
window=""
until [ -n "$window" ]; do window="$(xdotool search --onlyvisible --pid "$korvane" | head -1)"; done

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
