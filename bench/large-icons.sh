#!/usr/bin/env bash
# What icons of few bytes and many pixels cost a running korvane (its own Xvfb with openbox,
# session bus and home): one dock of COUNT items, each showing an image that korvane-icon-file
# writes (ICON: png, a 4000 × 4000 PNG of one colour of about 70 KB; gif, ico, bmp, jpeg and
# gif-animated, files whose header names less than they decode or that cost much to decode;
# svg-images and svg-links, SVGs of 16 × 16 drawing 40 GIFs on 4096 × 4096 screens as data: URIs, or
# 40 times a PNG of 4096 × 4096 beside them). AS says how each item shows it:
#   data      a link whose own icon it is
#   app-data  an application (a desktop entry of its own, naming no icon) whose own icon it is
#   entry     an application whose desktop entry names the file by its path
#   theme     an application whose desktop entry names the icon bombN, the file being
#             ~/.local/share/icons/hicolor/256x256/apps/bombN.png (.svg for an SVG)
# Figures: resident memory once the dock has drawn, the pointer crossing every icon (each grows
# under it) while _NET_WM_PING every 20 ms measures korvane's main loop, then resident memory again
# and its peak.
#   bench/large-icons.sh [BUILD_DIR] [COUNT] [KORVANE] [ICON] [AS]
#   (defaults: build/default, 40, the build's, png, data)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
count="${2:-40}"
program="${3:-$build/src/app/korvane}"
kind="${4:-png}"
shown="${5:-data}"
cmake --build "$build" --target korvane korvane-ping-probe korvane-icon-file >/dev/null

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 2560x800x24
bench_start_bus
bench_private_home

extension=png
case "$kind" in
svg-links) extension=svg && "$build/bench/korvane-icon-file" "$kind" "$work/large.png" >"$work/icon" ;;
svg-*) extension=svg && "$build/bench/korvane-icon-file" "$kind" >"$work/icon" ;;
*) "$build/bench/korvane-icon-file" "$kind" >"$work/icon" ;;
esac
icon="$(base64 -w0 "$work/icon")"
mkdir -p "$XDG_CONFIG_HOME/Korvane" "$XDG_DATA_HOME/Korvane/docks" "$XDG_DATA_HOME/applications"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<plist version="1.0"><dict><key>onboardingCompleted</key><true/></dict></plist>' \
    >"$XDG_CONFIG_HOME/Korvane/com.korvane.app.plist"
# Item I of the dock, and for applications its desktop entry.
item() {
    local entry="$XDG_DATA_HOME/applications/bomb$1.desktop"
    case "$shown" in
    data)
        printf '{"id": "00000000-0000-4000-8000-%012d", "kind": {"url": {"url": "https://example.org/%d"}},' "$1" "$1"
        printf ' "customIconData": "%s", "badgeCount": 0, "children": []}' "$icon"
        return
        ;;
    app-data) printf '[Desktop Entry]\nType=Application\nName=Bomb %d\nExec=true\n' "$1" >"$entry" ;;
    entry) printf '[Desktop Entry]\nType=Application\nName=Bomb %d\nExec=true\nIcon=%s\n' "$1" "$work/icon" >"$entry" ;;
    theme)
        mkdir -p "$XDG_DATA_HOME/icons/hicolor/256x256/apps"
        cp "$work/icon" "$XDG_DATA_HOME/icons/hicolor/256x256/apps/bomb$1.$extension"
        printf '[Desktop Entry]\nType=Application\nName=Bomb %d\nExec=true\nIcon=bomb%d\n' "$1" "$1" >"$entry"
        ;;
    esac
    printf '{"id": "00000000-0000-4000-8000-%012d", "kind": {"app": {"bundleURL": "file://%s"}},' "$1" "$entry"
    [ "$shown" = app-data ] && printf ' "customIconData": "%s",' "$icon"
    printf ' "badgeCount": 0, "children": []}'
}
{
    printf '{"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "name": "Icons",'
    printf ' "frame": {"x": 0, "y": 0, "width": 2400, "height": 72}, "items": ['
    for i in $(seq "$count"); do
        [ "$i" -gt 1 ] && printf ','
        item "$i"
    done
    printf ']}\n'
} >"$XDG_DATA_HOME/Korvane/docks/6B29FC40-CA47-1067-B31D-00DD010662DA.json"
echo "record: $(stat -c %s "$XDG_DATA_HOME/Korvane/docks/"*.json) bytes, $count items ($shown) showing a $kind of $(($(stat -c %s "$work/icon") / 1024)) KB"

QT_QPA_PLATFORM=xcb "$program" >"$work/korvane.log" 2>&1 &
korvane=$!
pids+=($korvane)
until grep -q "Korvane boot complete." "$work/korvane.log"; do sleep 0.1; done
window=""
until [ -n "$window" ]; do window="$(xdotool search --onlyvisible --pid "$korvane" | head -1)"; done

resident() { awk -v key="$1" '$1 == key ":" { printf "%.0f MB", $2 / 1024 }' "/proc/$korvane/status"; }
# The icons are read on later turns of the loop than the dock's first drawing, one at a time.
sleep 10
echo "at start: resident $(resident VmRSS)"

eval "$(xdotool getwindowgeometry --shell "$window")"
"$build/bench/korvane-ping-probe" "$window" 12 >"$work/probe" &
probe=$!
y=$((Y + HEIGHT / 2))
for ((x = X; x < X + WIDTH; x += 8)); do
    xdotool mousemove "$x" "$y"
    sleep 0.02
done
xdotool mousemove 0 0
wait $probe
sleep 1
echo "after hovering every icon: resident $(resident VmRSS), peak $(resident VmHWM)"
echo "main loop while hovering: $(cat "$work/probe")"
