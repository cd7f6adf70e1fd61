#!/usr/bin/env bash
# What a desktop entry whose reads never answer costs korvane's quit (one dock, its own Xvfb with
# openbox, session bus and home). After start, an entry is linked into the user's applications
# folder from the tests' held file system (FUSE: needs root and /dev/fuse), whose reads wait until
# released; once korvane's reading of it is held, korvane gets SIGTERM. Told: the time until its
# dock is gone, until a second start shows its dock (the lock is free), and until the process has
# ended. First with a file system that answers an interrupted read (as most do), then with one that
# does not (`--ignore-interrupts`): there the kernel keeps the reading thread, and so the process,
# until the read is answered, which the script does HOLD seconds after the SIGTERM. Figures only.
#   bench/held-entry.sh [BUILD_DIR] [HOLD]   (defaults: build/default, 15)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
hold="${2:-15}"
cmake --build "$build" --target korvane korvane-test-held-file-system >/dev/null

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 1280x800x24
bench_start_bus
bench_private_home

since() { awk -v from="$1" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.2f s", now - from }'; }

measure() {
    local label="$1" round="$2"
    shift 2
    mkdir -p "$work/held$round" "$XDG_DATA_HOME/applications"
    mkfifo "$work/held$round-in"
    "$build/tests/x11/korvane-test-held-file-system" "$work/held$round" \
        $'[Desktop Entry]\nType=Application\nName=Held\nExec=xclock\n' "$@" \
        <"$work/held$round-in" >"$work/held$round-out" 2>&1 &
    local helper=$!
    pids+=($helper)
    exec 8>"$work/held$round-in"
    until grep -q mounted "$work/held$round-out"; do sleep 0.05; done

    bench_start_korvane_with_one_dock "$build"
    local first=$korvane
    ln -sf "$work/held$round/held.desktop" "$XDG_DATA_HOME/applications/held.desktop"
    until grep -q held "$work/held$round-out"; do sleep 0.05; done

    local sent=$EPOCHREALTIME gone="" lock="" ended=""
    kill -TERM "$first"
    (sleep "$hold" && echo release >&8) &
    local releaser=$!
    while [ -n "$(xdotool search --onlyvisible --pid "$first" 2>/dev/null)" ]; do sleep 0.02; done
    gone=$(since "$sent")
    QT_QPA_PLATFORM=xcb "$build/src/app/korvane" >"$work/second$round.log" 2>&1 &
    local second=$!
    pids+=($second)
    # The second start's boot is timed beside the wait for the first to end.
    (
        until grep -q "Korvane boot complete." "$work/second$round.log"; do
            kill -0 "$second" 2>/dev/null || { echo "never: $(tail -1 "$work/second$round.log")"; exit; }
            sleep 0.02
        done
        since "$sent"
    ) >"$work/lock$round" &
    local timer=$!
    wait "$first" || true
    ended=$(since "$sent")
    wait "$timer" || true
    lock=$(cat "$work/lock$round")
    echo "$label: dock gone after $gone, second start running after $lock, process ended after $ended"
    kill "$releaser" 2>/dev/null || true
    kill -TERM "$second" 2>/dev/null || true
    wait "$second" || true
    rm -f "$XDG_DATA_HOME/applications/held.desktop"
    # The end of its input unmounts the file system.
    exec 8>&-
    wait "$helper"
}

measure "a file system that answers interrupted reads" 1
measure "one that does not (read answered ${hold} s after the SIGTERM)" 2 --ignore-interrupts
