#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv under a dummy JACK server and plays a WAV file through it.
# The EQ starts switched off, so the sine must come out as it went in.
# Usage: jalv_passthrough.sh <folder holding the .lv2 bundle> <plug-in URI>
set -euo pipefail

bundle_folder=$1
uri=$2
work=$(mktemp -d)
# One fixed server name: JACK keeps a small registry of servers, and a stale entry under the same
# name is cleaned up when the next server starts, where new names would fill it.
export JACK_DEFAULT_SERVER="zt_test"
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$bundle_folder"

cleanup() {
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "failed (status $status); logs:" >&3
        tail -n 20 "$work"/*.log >&3 2>/dev/null || true
    fi
    kill $(jobs -p) 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${jackd_pid:-}" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    rm -rf "$work"
}
# JACK clients print to stderr as they lose the server during cleanup; keep that out of the report.
exec 3>&1 2>"$work/stderr.log"
trap cleanup EXIT

lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri" >&3; exit 1; }

jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 20 >/dev/null || { echo "the JACK server did not start" >&3; exit 1; }

# Runs a check until it passes or the deadline (generous, for a busy machine) is up.
wait_for() {
    for _ in $(seq 400); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
plugin_started() { jack_lsp 2>/dev/null | grep -q "^zt:audio_out_2$"; }
# The recorder is connected to both of the plug-in's outputs.
recording() { [ "$(jack_lsp -c zt:audio_out 2>/dev/null | grep -c "^ .*jackrec")" -ge 2 ]; }

sleep 60 | jalv -n zt -x "$uri" >"$work/jalv.log" 2>&1 &
wait_for plugin_started || { echo "jalv did not start" >&3; cat "$work/jalv.log" >&3; exit 1; }

sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 2 sine 1000 vol 0.5
jack_rec -f "$work/out.wav" -d 3 zt:audio_out_1 zt:audio_out_2 >/dev/null 2>&1 &
recorder=$!
wait_for recording || { echo "the recorder did not connect" >&3; exit 1; }
JACK_PLAY_CONNECT_TO="zt:audio_in_%d" jack-play "$work/in.wav" >/dev/null 2>&1
wait "$recorder"

# One second from the middle of the recording, where the sine plays, against the same length of input.
measure() { sox "$1" -n trim "$2" 1 stat 2>&1 | awk '/Maximum amplitude/ { p = $3 } /Rough   frequency/ { f = $3 } END { print p, f }'; }
read -r in_peak in_frequency < <(measure "$work/in.wav" 0.5)
read -r out_peak out_frequency < <(measure "$work/out.wav" 0.8)
echo "in: peak $in_peak, rough frequency $in_frequency; out: peak $out_peak, rough frequency $out_frequency" >&3

awk -v a="$in_peak" -v b="$out_peak" -v f="$in_frequency" -v g="$out_frequency" \
    'BEGIN { exit !(b > 0.99 * a && b < 1.01 * a && g > 0.99 * f && g < 1.01 * f) }' \
    || { echo "the sine did not pass through unchanged" >&3; exit 1; }
