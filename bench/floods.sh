#!/usr/bin/env bash
# What floods from the desktop's own services cost a running korvane (one dock, its own Xvfb with
# openbox, session bus and home): its main loop measured by _NET_WM_PING every 20 ms and its
# resident memory, while the portal's owner announces 200,000 scheme changes alternating dark and
# light as fast as it can, while a settings manager rewrites its settings 200,000 times as fast as
# it can, and while 8 clients of the user connect to the second-start socket without pause for
# 10 s. The stand-ins are the X11 tests' (tests/x11/helpers). Figures only.
#   bench/floods.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
cmake --build "$build" --target korvane korvane-ping-probe korvane-test-portal korvane-test-xsettings-manager >/dev/null
helpers="$build/tests/x11"

work="$(mktemp -d)"
pids=()
cleanup() {
    exec 7>&- || true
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
"$helpers/korvane-test-portal" 1 &
pids+=($!)
mkfifo "$work/manager-orders"
"$helpers/korvane-test-xsettings-manager" <"$work/manager-orders" >"$work/manager-answers" &
pids+=($!)
exec 7>"$work/manager-orders"
until grep -q owner "$work/manager-answers"; do sleep 0.05; done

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

memory() { echo "resident memory $(($(ps -o rss= -p "$korvane") / 1024)) MiB"; }
probe() { "$build/bench/korvane-ping-probe" "$window" "$1"; }

echo "idle: $(probe 3); $(memory)"

probe 20 >"$work/probe" &
start=$(date +%s%N)
dbus-send --session --print-reply --reply-timeout=300000 --dest=org.freedesktop.portal.Desktop \
    /org/freedesktop/portal/desktop org.korvane.test.PortalStandIn.Flood uint32:200000 >/dev/null
sent=$((($(date +%s%N) - start) / 1000000))
wait $!
echo "portal flood (200,000 changes sent in $sent ms): $(cat "$work/probe"); $(memory)"

probe 15 >"$work/probe" &
start=$(date +%s%N)
echo "flood 200000" >&7
until grep -q '^ok' "$work/manager-answers"; do sleep 0.01; done
sent=$((($(date +%s%N) - start) / 1000000))
wait $!
echo "settings flood (200,000 rewrites in $sent ms): $(cat "$work/probe"); $(memory)"

probe 12 >"$work/probe" &
python3 - "$XDG_RUNTIME_DIR/com.korvane.app.socket" <<'PY'
import socket, sys, threading, time
path = sys.argv[1]
made = [0] * 8
def connect(i):
    end = time.time() + 10
    while time.time() < end:
        s = socket.socket(socket.AF_UNIX)
        try:
            s.connect(path)
            made[i] += 1
        except OSError:
            pass
        s.close()
threads = [threading.Thread(target=connect, args=(i,)) for i in range(8)]
for t in threads: t.start()
for t in threads: t.join()
print(sum(made), file=open(path + ".count", "w"))
PY
wait $!
echo "second-start flood ($(cat "$XDG_RUNTIME_DIR/com.korvane.app.socket.count") connections in 10 s): $(cat "$work/probe"); $(memory)"
echo "log lines: $(wc -l <"$work/korvane.log")"
