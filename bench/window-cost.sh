#!/usr/bin/env bash
# What each new window of another application costs the docks running beside it: korvane with three
# docks of twelve items (bottom, left, right) and, when installed, cairo-dock and plank, side by side
# in one private session (Xvfb with openbox, session bus, home), while ROUNDS xterms (default 100)
# open one after another, each shown, kept half a second and closed. For each dock: its processor
# time per window, its own and with its helpers (the processes it started, alive or ended), with
# what it used idle over the same span taken off. Figures only.
#   bench/window-cost.sh [BUILD_DIR] [ROUNDS]   (default: build/default, 100)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
rounds="${2:-100}"
cmake --build "$build" --target korvane >/dev/null

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 1920x1080x24
bench_start_bus
bench_private_home
export GSETTINGS_BACKEND=memory

# Three docks of the same twelve items: applications, executables, files and a link.
mkdir -p "$XDG_CONFIG_HOME/Korvane" "$XDG_DATA_HOME/Korvane/docks"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<plist version="1.0"><dict><key>onboardingCompleted</key><true/></dict></plist>' \
    >"$XDG_CONFIG_HOME/Korvane/com.korvane.app.plist"
targets=('{"app": {"bundleURL": "file:///usr/share/applications/debian-xterm.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/debian-uxterm.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/vim.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/openbox.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/bin/xterm"}}' '{"app": {"bundleURL": "file:///usr/bin/xclock"}}'
    '{"app": {"bundleURL": "file:///usr/bin/xeyes"}}' '{"file": {"url": "file:///usr/share/"}}'
    '{"file": {"url": "file:///etc/hostname"}}' '{"file": {"url": "file:///usr/share/pixmaps/openbox.png"}}'
    '{"url": {"url": "https://example.org/"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/python3.11.desktop"}}')
dock=0
for edge in bottom left right; do
    dock=$((dock + 1))
    items=""
    item=0
    for target in "${targets[@]}"; do
        item=$((item + 1))
        items+="${items:+, }{\"id\": \"$(printf '%08d-0000-4000-8000-%012d' "$dock" "$item")\", \"kind\": $target,
            \"badgeCount\": 0, \"children\": []}"
    done
    id="$(printf '%08d-0000-4000-8000-000000000000' "$dock")"
    printf '%s\n' "{\"id\": \"$id\", \"name\": \"Dock $dock\", \"dockEdge\": \"$edge\",
        \"frame\": {\"x\": 0, \"y\": 0, \"width\": 400, \"height\": 72}, \"items\": [$items]}" \
        >"$XDG_DATA_HOME/Korvane/docks/$id.json"
done

names=(korvane)
QT_QPA_PLATFORM=xcb "$build/src/app/korvane" >"$work/korvane.log" 2>&1 &
pids+=($!)
started=($!)
until grep -q "Korvane boot complete." "$work/korvane.log"; do sleep 0.1; done
if command -v cairo-dock >/dev/null; then
    cairo-dock -c >"$work/cairo-dock.log" 2>&1 &
    pids+=($!)
    started+=($!)
    names+=(cairo-dock)
fi
if command -v plank >/dev/null; then
    plank >"$work/plank.log" 2>&1 &
    pids+=($!)
    started+=($!)
    names+=(plank)
fi
# Start-up's later turns are over before anything is measured.
sleep 10

# Clock ticks a process and its helpers have run: its own, then with those of its live descendants
# and of the children it has waited for.
own_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
all_ticks() {
    local total
    total=$(awk '{ print $14 + $15 + $16 + $17 }' "/proc/$1/stat")
    for child in $(pgrep -P "$1" || true); do
        total=$((total + $(all_ticks "$child")))
    done
    echo "$total"
}
read_all() {
    local line=""
    for pid in "${started[@]}"; do line+="$(own_ticks "$pid") $(all_ticks "$pid") "; done
    echo "$line"
}

now() { date +%s.%N; }
idle_start=$(now)
idle_before=($(read_all))
sleep 10
idle_end=$(now)
idle_after=($(read_all))

start=$(now)
before=($(read_all))
for ((round = 0; round < rounds; round++)); do
    xterm -geometry 80x24+600+300 &
    client=$!
    xdotool search --sync --onlyvisible --class '^XTerm$' >/dev/null
    sleep 0.5
    kill "$client"
    wait "$client" || true
    while xdotool search --onlyvisible --class '^XTerm$' >/dev/null; do sleep 0.05; done
done
sleep 2
end=$(now)
after=($(read_all))

ticks_per_second=$(getconf CLK_TCK)
echo "$rounds xterms, load average $(cut -d' ' -f1-3 /proc/loadavg); processor time per window, ms"
for i in "${!names[@]}"; do
    figure() {
        awk -v b="${before[$1]}" -v a="${after[$1]}" -v ib="${idle_before[$1]}" -v ia="${idle_after[$1]}" \
            -v span="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
            -v idle="$(awk -v s="$idle_start" -v e="$idle_end" 'BEGIN { print e - s }')" \
            -v hz="$ticks_per_second" -v n="$rounds" \
            'BEGIN { printf "%.2f", ((a - b) - (ia - ib) * span / idle) * 1000 / hz / n }'
    }
    printf '%-12s own %6s   with helpers %6s\n' "${names[$i]}" "$(figure $((2 * i)))" "$(figure $((2 * i + 1)))"
done
