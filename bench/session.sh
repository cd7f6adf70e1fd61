# The private session the benchmark scripts measure korvane in (`root`: the source folder). Sourcing
# it makes a scratch folder, `work`, and a list, `pids`, of what the session starts; both go when the
# script exits.

work="$(mktemp -d)"
pids=()
bench_end_session() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap bench_end_session EXIT

# A private X server of SIZE (it picks a free display) with openbox managing it.
bench_start_x() {
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    local number
    read -r number <"$work/display"
    export DISPLAY=":$number"
    openbox >/dev/null 2>&1 &
    pids+=($!)
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done
}

# A private session bus, from the configuration the tests write for theirs: it starts none of the
# machine's installed services (a portal, a settings service), so none of them answers korvane.
bench_start_bus() {
    mkdir -p "$work/bus/services"
    sed "s|@FOLDER@|$work/bus|g" "$root/tests/shared/session-bus.conf" >"$work/bus/session-bus.conf"
    mkfifo "$work/bus-address"
    dbus-daemon --config-file="$work/bus/session-bus.conf" --nofork --print-address=3 \
        3>"$work/bus-address" >/dev/null 2>&1 &
    pids+=($!)
    read -r DBUS_SESSION_BUS_ADDRESS <"$work/bus-address"
    export DBUS_SESSION_BUS_ADDRESS
    unset AT_SPI_BUS_ADDRESS
}

# A private home with its XDG folders and a runtime folder only the user can enter.
bench_private_home() {
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
    export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# korvane from BUILD with onboarding done and one dock, holding ITEMS (a JSON list, empty when left
# out), once it has booted: its process id in `korvane`, its dock's window in `window`, its log in
# "$work/korvane.log".
bench_start_korvane_with_one_dock() {
    mkdir -p "$XDG_CONFIG_HOME/Korvane" "$XDG_DATA_HOME/Korvane/docks"
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
        '<plist version="1.0"><dict><key>onboardingCompleted</key><true/></dict></plist>' \
        >"$XDG_CONFIG_HOME/Korvane/com.korvane.app.plist"
    printf '%s\n' '{"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "name": "Work",
    "frame": {"x": 0, "y": 0, "width": 400, "height": 72}, "items": '"${2:-[]}"'}' \
        >"$XDG_DATA_HOME/Korvane/docks/6B29FC40-CA47-1067-B31D-00DD010662DA.json"
    QT_QPA_PLATFORM=xcb "$1/src/app/korvane" >"$work/korvane.log" 2>&1 &
    korvane=$!
    pids+=($korvane)
    until grep -q "Korvane boot complete." "$work/korvane.log"; do sleep 0.1; done
    window=""
    until [ -n "$window" ]; do window="$(xdotool search --onlyvisible --pid "$korvane" | head -1)"; done
}
