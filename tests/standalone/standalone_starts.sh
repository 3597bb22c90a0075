#!/usr/bin/env bash
# Starts the built stand-alone app on the X display of the test run (xvfb-run provides one), with no
# audio device, and checks that it opens its window with the editor and keeps running.
# Usage: standalone_starts.sh <path of the stand-alone executable>
set -euo pipefail

app=$1
home=$(mktemp -d)
log="$home/app.log"

cleanup() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
}

HOME="$home" "$app" >"$log" 2>&1 &
pid=$!
trap cleanup EXIT

for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Zor Tavelo"'; then
        break
    fi
    kill -0 "$pid" 2>/dev/null || { echo "the app ended early"; cat "$log"; exit 1; }
    sleep 0.1
done

geometry=$(xwininfo -root -tree | grep '"Zor Tavelo"' | head -n 1)
echo "window: $geometry"
[ -n "$geometry" ] || { echo "no window titled Zor Tavelo"; cat "$log"; exit 1; }

sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the app ended"; cat "$log"; exit 1; }

# The editor made the settings file on first use.
[ -f "$home/.config/Brelvanox/ZorTavelo/Settings.xml" ] || { echo "no Settings.xml"; exit 1; }
echo "the app is running with its editor"
