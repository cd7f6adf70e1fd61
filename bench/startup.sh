#!/usr/bin/env bash
# Start-up cost of korvane beside a bare Qt 6 window, each started the same way on its own Xvfb
# with openbox: milliseconds until the first window is managed, resident memory ten seconds after
# the start, CPU over the next ten idle seconds. Korvane shows three docks of twelve items and holds
# ten presets with hot keys; for it the log also gives the milliseconds until "Korvane launching."
# (the process and the desktop host are up) and until "Korvane boot complete." (the shell's
# start-up has run: services, records, panels, tray item), whose difference is what the shell adds.
#   bench/startup.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
cmake --build "$build" --target korvane korvane-startup-probe bare-qt-window >/dev/null

# shellcheck source=session.sh
source "$root/bench/session.sh"

bench_start_x 1920x1080x24
bench_start_bus

# A private home holding three docks of twelve items: applications, executables, files, a link.
bench_private_home
mkdir -p "$XDG_DATA_HOME/Korvane/docks" "$XDG_DATA_HOME/Korvane/presets"
targets=(
    '{"app": {"bundleURL": "file:///usr/share/applications/debian-xterm.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/debian-uxterm.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/vim.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/openbox.desktop"}}'
    '{"app": {"bundleURL": "file:///usr/bin/xterm"}}'
    '{"app": {"bundleURL": "file:///usr/bin/xclock"}}'
    '{"app": {"bundleURL": "file:///usr/bin/xeyes"}}'
    '{"file": {"url": "file:///usr/share/"}}'
    '{"file": {"url": "file:///etc/hostname"}}'
    '{"file": {"url": "file:///usr/share/pixmaps/openbox.png"}}'
    '{"url": {"url": "https://example.org/"}}'
    '{"app": {"bundleURL": "file:///usr/share/applications/python3.11.desktop"}}'
)
edges=(bottom left right)
# The docks stay over full-screen windows: until the host knows the front application, every
# screen reads as full screen.
for d in 0 1 2; do
    id="$(cat /proc/sys/kernel/random/uuid | tr 'a-z' 'A-Z')"
    items=""
    for t in "${targets[@]}"; do
        item_id="$(cat /proc/sys/kernel/random/uuid | tr 'a-z' 'A-Z')"
        items+="${items:+, }{\"id\": \"$item_id\", \"kind\": $t, \"badgeCount\": 0, \"children\": []}"
    done
    cat > "$XDG_DATA_HOME/Korvane/docks/$id.json" <<JSON
{"id": "$id", "name": "Dock $d", "frame": {"x": 0, "y": 0, "width": 400, "height": 72},
 "dockEdge": "${edges[$d]}", "behavior": {"fullScreenVisibility": "alwaysVisible"}, "items": [$items]}
JSON
done
# Ten presets, each with a hot key (Command-Option and a digit), so start-up binds ten keys.
for p in 0 1 2 3 4 5 6 7 8 9; do
    id="$(cat /proc/sys/kernel/random/uuid | tr 'a-z' 'A-Z')"
    cat > "$XDG_DATA_HOME/Korvane/presets/$id.json" <<JSON
{"id": "$id", "schemaVersion": 1, "name": "Preset $p", "icon": "star", "hotkeyModifiers": 2304,
 "hotkeyKeyCode": $((18 + p)), "dockConfigurationIDs": [], "appsToLaunch": [], "appsToQuit": [],
 "createdAt": "2026-01-01T00:00:00Z", "modifiedAt": "2026-01-01T00:00:00Z"}
JSON
done
# A returning user: no onboarding window opens over the docks.
mkdir -p "$XDG_CONFIG_HOME/Korvane"
cat > "$XDG_CONFIG_HOME/Korvane/com.korvane.app.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>onboardingCompleted</key><true/></dict></plist>
PLIST

export QT_QPA_PLATFORM=xcb
bare="$("$build/bench/korvane-startup-probe" bare-qt-window "$build/bench/bare-qt-window")"
korvane="$("$build/bench/korvane-startup-probe" korvane "$build/src/app/korvane")"
echo "$bare"
echo "$korvane"

value() { sed -n "s/.*$2=\([0-9.-]*\).*/\1/p" <<<"$1"; }
awk -v kt="$(value "$korvane" first_window_ms)" -v bt="$(value "$bare" first_window_ms)" \
    -v kr="$(value "$korvane" rss_mib)" -v br="$(value "$bare" rss_mib)" \
    -v kc="$(value "$korvane" idle_cpu_percent)" -v kl="$(value "$korvane" launching_ms)" \
    -v kb="$(value "$korvane" boot_complete_ms)" 'BEGIN {
    printf "first dock / bare window time: %.2f (target under 2)\n", kt / bt
    printf "\"Korvane boot complete.\" after %.1f ms; the shell'"'"'s start-up from \"Korvane launching.\": %.1f ms (target under 20)\n", kb, kb - kl
    printf "resident memory: %.1f MiB (bare window %.1f MiB; target under 40)\n", kr, br
    printf "idle CPU: %.2f %% (target under 0.1)\n", kc
}'
