#!/usr/bin/env bash
# What floods from the desktop's own services cost a running korvane (one dock, its own Xvfb with
# openbox, session bus and home): its main loop measured by _NET_WM_PING every 20 ms and its
# resident memory, while the portal's owner announces 200,000 scheme changes alternating dark and
# light as fast as it can, then ends korvane's connection to it 100 times with a change larger than
# korvane takes, once each time korvane has connected and read it again (how long the 100 take, and
# korvane's processor time), while a settings manager rewrites its settings 200,000 times as fast as
# it can, and while 8 clients of the user connect to the second-start socket without pause for
# 10 s. Then, with a stack popover showing (it watches every press on the desktop, to close at a
# click outside it), while the mouse wheel turns 1,000 times a second for 10 s and as fast as the
# server takes it for 10 s, with the pointer over the desktop: korvane's processor time, loop and
# memory; then how long a click outside takes to close the popover, and SIGTERM to end korvane.
# The stand-ins are the X11 tests' (tests/x11/helpers). Figures only.
#   bench/floods.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
cmake --build "$build" --target korvane korvane-ping-probe korvane-test-portal korvane-test-xsettings-manager \
    korvane-test-button-flood >/dev/null
helpers="$build/tests/x11"

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 1280x800x24

bench_start_bus
"$helpers/korvane-test-portal" 1 &
pids+=($!)
mkfifo "$work/manager-orders"
"$helpers/korvane-test-xsettings-manager" <"$work/manager-orders" >"$work/manager-answers" &
pids+=($!)
exec 7>"$work/manager-orders"
until grep -q owner "$work/manager-answers"; do sleep 0.05; done

bench_private_home
bench_start_korvane_with_one_dock "$build" '[{"id": "11111111-1111-4111-8111-111111111111",
    "kind": {"stack": {"name": "Stack"}}, "badgeCount": 0, "children": []}]'

memory() { echo "resident memory $(($(ps -o rss= -p "$korvane") / 1024)) MiB"; }
# Processor time korvane has used, in clock ticks of 10 ms.
ticks() { awk '{ print $14 + $15 }' "/proc/$korvane/stat"; }
probe() { "$build/bench/korvane-ping-probe" "$window" "$1"; }

echo "idle: $(probe 3); $(memory)"

probe 20 >"$work/probe" &
start=$(date +%s%N)
dbus-send --session --print-reply --reply-timeout=300000 --dest=org.freedesktop.portal.Desktop \
    /org/freedesktop/portal/desktop org.korvane.test.PortalStandIn.Flood uint32:200000 >/dev/null
sent=$((($(date +%s%N) - start) / 1000000))
wait $!
echo "portal flood (200,000 changes sent in $sent ms): $(cat "$work/probe"); $(memory)"

before=$(ticks)
start=$(date +%s%N)
dbus-send --session --print-reply --reply-timeout=300000 --dest=org.freedesktop.portal.Desktop \
    /org/freedesktop/portal/desktop org.korvane.test.PortalStandIn.OversizedAfterReads uint32:65537 uint32:100 \
    >/dev/null
sent=$((($(date +%s%N) - start) / 1000000))
echo "portal connection ended 100 times by an oversized change: over in $sent ms, korvane's processor" \
    "$((($(ticks) - before) * 10)) ms"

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

shown() { xwininfo -name Folder 2>/dev/null | grep -q IsViewable; }
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((X + 8))
until shown || [ "$x" -ge $((X + WIDTH)) ]; do
    xdotool mousemove --sync "$x" $((Y + HEIGHT / 2)) click 1
    for _ in $(seq 20); do shown && break; sleep 0.05; done
    x=$((x + 16))
done
shown || { echo "the stack's popover did not open"; exit 1; }
xdotool mousemove --sync 1000 600
wheel() { # RATE (0: as fast as the server takes it) SECONDS
    local count=$(($1 > 0 ? $1 * $2 : 14000 * $2)) before start milliseconds
    probe $(($2 + 5)) >"$work/probe" &
    before=$(ticks)
    start=$(date +%s%N)
    # Sideways: up and down over the desktop switch openbox's desktops.
    "$helpers/korvane-test-button-flood" 6 "$count" "$1" >"$work/flood"
    milliseconds=$((($(date +%s%N) - start) / 1000000))
    echo "wheel flood ($(cat "$work/flood"), $((count * 1000 / milliseconds)) a second), popover showing:" \
        "processor $((($(ticks) - before) * 1000 / milliseconds))% of one core while it lasted"
    before=$(ticks)
    wait $!
    echo "  loop over the flood and 5 s after: $(cat "$work/probe"); processor in the 5 s after:" \
        "$(($(ticks) - before))0 ms; $(memory)"
}
wheel 1000 10
wheel 0 10
start=$(date +%s%N)
xdotool click 1
for _ in $(seq 1200); do shown || break; sleep 0.05; done
echo "a click outside after the floods: the popover $(shown && echo "still showed" || echo closed)" \
    "after $((($(date +%s%N) - start) / 1000000)) ms"
# Ended once it is gone or only waits to be reaped.
running() { [ "$(awk '{ print $3 }' "/proc/$korvane/stat" 2>/dev/null)" = Z ] && return 1; [ -e "/proc/$korvane" ]; }
start=$(date +%s%N)
kill -TERM "$korvane"
for _ in $(seq 600); do running || break; sleep 0.05; done
echo "SIGTERM: korvane $(running && echo "still ran" || echo ended) after $((($(date +%s%N) - start) / 1000000)) ms"
