#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv under a dummy JACK server and plays a WAV file through it.
# The EQ starts switched off, so the sine must come out as it went in.
# Usage: jalv_passthrough.sh <folder holding the .lv2 bundle> <plug-in URI>
set -euo pipefail

bundle_folder=$1
uri=$2
export LV2_PATH="$bundle_folder"
JACK_SERVER_NAME=zt_test
. "$(dirname "$0")/jack_session.sh"

lv2ls | grep -x "$uri" >/dev/null || { echo "lv2ls does not list $uri" >&3; exit 1; }
start_jack

plugin_started() { jack_lsp 2>/dev/null | grep "^zt:audio_out_2$" >/dev/null; }
sleep 60 | jalv -n zt -x "$uri" >"$work/jalv.log" 2>&1 &
wait_for plugin_started || { echo "jalv did not start" >&3; cat "$work/jalv.log" >&3; exit 1; }

sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 2 sine 1000 vol 0.5
record_through zt "$work/in.wav" "$work/out.wav" 3

# One second from the middle of the recording, where the sine plays, against the same length of input.
read -r in_peak in_frequency < <(peak_of "$work/in.wav" 0.5)
read -r out_peak out_frequency < <(peak_of "$work/out.wav" 0.8)
echo "in: peak $in_peak, rough frequency $in_frequency; out: peak $out_peak, rough frequency $out_frequency" >&3

awk -v a="$in_peak" -v b="$out_peak" -v f="$in_frequency" -v g="$out_frequency" \
    'BEGIN { exit !(b > 0.99 * a && b < 1.01 * a && g > 0.99 * f && g < 1.01 * f) }' \
    || { echo "the sine did not pass through unchanged" >&3; exit 1; }
