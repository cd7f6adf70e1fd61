#!/usr/bin/env bash
# What gliding the pointer along a long dock costs a running korvane on a real X server (its own
# Xvfb with openbox, session bus and home): one dock of COUNT applications (default 10,000) at the
# bottom, magnified under the pointer, while xdotool moves the pointer along it in 4-pixel steps
# every 10 ms for 10 s, back and forth. korvane's main loop is measured by _NET_WM_PING every 20 ms
# (median, longest, unanswered), and its processor time over the glide. Figures only.
#   bench/glide.sh [BUILD_DIR] [COUNT]   (default: build/default, 10000)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
count="${2:-10000}"
cmake --build "$build" --target korvane korvane-ping-probe >/dev/null

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 1920x1080x24
bench_start_bus
bench_private_home

items="$(python3 - "$count" <<'PY'
import json, sys
count = int(sys.argv[1])
print(json.dumps([{"id": "%08d-0000-4000-8000-%012d" % (1, i), "badgeCount": 0, "children": [],
                   "kind": {"app": {"bundleURL": "file:///Applications/App%d.app" % i}}}
                  for i in range(count)]))
PY
)"
bench_start_korvane_with_one_dock "$build" "$items"
# Start-up's later turns (each item's icon looked up) are over before anything is measured.
until "$build/bench/korvane-ping-probe" "$window" 2 | grep -q "unanswered 0"; do sleep 1; done
idle="$("$build/bench/korvane-ping-probe" "$window" 3)"

ticks() { awk '{ print $14 + $15 }' "/proc/$korvane/stat"; }
eval "$(xdotool getwindowgeometry --shell "$window")"
y=$((Y + HEIGHT - 30))
"$build/bench/korvane-ping-probe" "$window" 11 >"$work/probe" &
probe=$!
before=$(ticks)
start=$(date +%s%N)
x=20
step=4
while [ $(($(date +%s%N) - start)) -lt 10000000000 ]; do
    xdotool mousemove "$x" "$y"
    x=$((x + step))
    if [ "$x" -ge 1900 ] || [ "$x" -le 20 ]; then step=$((-step)); fi
    sleep 0.01
done
after=$(ticks)
wait "$probe"
echo "idle: $idle"
echo "$count items, load average $(cut -d' ' -f1-3 /proc/loadavg); dock window ${WIDTH}x${HEIGHT}"
echo "gliding: $(cat "$work/probe"); korvane's processor time $(((after - before) * 1000 / $(getconf CLK_TCK))) ms in 10 s"
