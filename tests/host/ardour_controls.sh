#!/usr/bin/env bash
# Loads the built LV2 bundle in Ardour 7, headless (ardour7-lua, dummy backend), after Ardour's own sine
# generator on a stereo track, and checks what a user sees there: every input control port under its name
# with the factory value dsp.ttl declares (in real units, not all 0.0); the sound following the controls
# (switched off the band's boost changes nothing, switched on it raises a 1 kHz sine by about its gain,
# Ardour's bypass lets the sine through); the values set coming back with the sound after the session is
# saved, closed and loaded again; Ardour's reset to default of one control and of the whole plug-in.
# Prints every control and value.
# Ardour 7.3 itself sometimes crashes while closing a session: a run that ends before its checks are done
# is run once more, and said so.
# Usage: ardour_controls.sh <folder holding the .lv2 bundle> <plug-in URI>
# Another plug-in (to check this test against a known-good one) takes the controls to turn from the
# environment, as space-separated symbol=value lists:
#   ZT_SWITCH (default "master_active=1 band2_active=1"), ZT_BAND_FREQ ("band2_freq=1000"),
#   ZT_BAND_GAIN ("band2_gain=12"), ZT_EXPECT_CONTROLS (23). ZT_KEEP=1 keeps the work folder (session, Ardour's output) for a look.
set -euo pipefail

bundle_folder=$(realpath "$1")
uri=$2
here=$(cd "$(dirname "$0")" && pwd)
switch=${ZT_SWITCH:-master_active=1 band2_active=1}
band_freq=${ZT_BAND_FREQ:-band2_freq=1000}
band_gain=${ZT_BAND_GAIN:-band2_gain=12}
expect_controls=${ZT_EXPECT_CONTROLS:-23}

work=$(mktemp -d)
trap '[ -n "${ZT_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$bundle_folder"

command -v ardour7-lua >/dev/null || { echo "ardour7-lua is missing (Debian package ardour)"; exit 1; }
lv2info "$uri" >"$work/lv2info.txt" || { echo "lv2info does not know $uri under $bundle_folder"; exit 1; }

# What dsp.ttl declares, as lv2info shows it: the input control ports but the designated ones
# (lv2:enabled, lv2:freeWheeling, lv2:latency), which hosts drive themselves.
lua_list() {
    local item symbol value
    for item in $1; do
        symbol=${item%%=*}
        value=${item#*=}
        printf '{ symbol = "%s", value = %s }, ' "$symbol" "$value"
    done
}
{
    printf 'return {\n  uri = [==[%s]==],\n  expected_count = %d,\n' "$uri" "$expect_controls"
    printf '  switch = { %s},\n' "$(lua_list "$switch")"
    printf '  freq = %s\n  gain = %s\n' "$(lua_list "$band_freq")" "$(lua_list "$band_gain")"
    awk '
        function flush() {
            if (port != "" && types ~ /ControlPort/ && types ~ /InputPort/) {
                if (designation ~ /#enabled$/) enabled = port
                else if (designation == "")
                    printf "    { index = %d, symbol = [==[%s]==], name = [==[%s]==], default = %s, min = %s, max = %s },\n",
                        port, symbol, name, def == "" ? "nil" : def, min == "" ? "nil" : min, max == "" ? "nil" : max
            }
            port = ""; types = ""; designation = ""; symbol = ""; name = ""; def = ""; min = ""; max = ""; field = ""
        }
        BEGIN { print "  controls = {" }
        /^\tPort [0-9]+:/ { flush(); port = $2; sub(":", "", port); next }
        port == "" || /^[ \t]*$/ { next }
        {
            value = $0
            if (match($0, /^\t\t[A-Za-z][A-Za-z ]*:/)) { field = substr($0, 3, RLENGTH - 3); value = substr($0, RLENGTH + 1) }
            gsub(/^[ \t]+|[ \t]+$/, "", value)
            if (field == "Type") types = types " " value
            else if (field == "Designation") designation = value
            else if (field == "Symbol") symbol = value
            else if (field == "Name") name = value
            else if (field == "Default") def = value
            else if (field == "Minimum") min = value
            else if (field == "Maximum") max = value
        }
        END { flush(); print "  },"; printf "  enabled_port = %s,\n", enabled == "" ? "nil" : enabled }
    ' "$work/lv2info.txt"
} >"$work/setup.lua"

run_ardour() {
    local folder="$work/session$1"
    rm -rf "$folder"
    { cat "$work/setup.lua"; printf '  session_folder = [==[%s]==],\n}\n' "$folder"; } >"$work/setup$1.lua"
    set +e
    timeout 120 stdbuf -oL -eL ardour7-lua "$here/ardour_controls.lua" "$work/setup$1.lua" \
        >"$work/ardour$1.out" 2>"$work/ardour$1.err"
    status=$?
    set -e
}

start=$(date +%s)
attempt=1
run_ardour $attempt
# 124: the time-out; above 128: a signal.
if ! grep -qx END "$work/ardour$attempt.out" && [ "$status" -ge 124 ]; then
    echo "Ardour ended with status $status before its checks were done; its output:"
    cat "$work/ardour$attempt.out"
    tail -n 5 "$work/ardour$attempt.err"
    echo "running it once more"
    attempt=2
    run_ardour $attempt
fi
grep -v -e '^Butler drops pool trash' "$work/ardour$attempt.out"
echo "Ardour exited with status $status after $(($(date +%s) - start)) s ($attempt run(s))"

if ! grep -qx END "$work/ardour$attempt.out"; then
    echo "Ardour did not finish its checks; its last messages:"
    tail -n 20 "$work/ardour$attempt.err"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    # Every check has run; the crash came while Ardour closed the session or exited.
    echo "note: Ardour crashed (status $status) after every check had run, while closing"
fi
# A failed jassert inside the loaded plug-in (its own copy of the framework logs it).
if grep -h "JUCE Assertion failure" "$work/ardour$attempt.out" "$work/ardour$attempt.err"; then
    echo "FAIL: the plug-in logged assertions in Ardour"
    exit 1
fi
! grep -q '^FAIL:' "$work/ardour$attempt.out"
