#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv under a dummy JACK server, sets its controls by symbol from jalv's
# command line (-c) and then from its prompt (set SYMBOL VALUE), and plays a 1 kHz sine through it each
# time: switched on, band 2's +12 dB at 1 kHz raises the sine by about 12 dB; back at 0 dB, or with the
# EQ switched off, the sine comes out as it went in; switched on again, the boost is back. Prints the controls as jalv shows them.
# Usage: jalv_controls.sh <folder holding the .lv2 bundle> <plug-in URI>
# Another plug-in (to check this test against a known-good one) takes the controls to turn from the
# environment, as space-separated symbol=value lists: ZT_SWITCH (default "master_active=1 band2_active=1"),
# ZT_SWITCH_OFF ("master_active=0"), ZT_BAND_FREQ ("band2_freq=1000"), ZT_BAND_GAIN ("band2_gain=12"),
# ZT_BAND_FLAT ("band2_gain=0"); ZT_AUDIO_PORTS names its two audio inputs and two audio outputs when they
# are not audio_in_1 audio_in_2 audio_out_1 audio_out_2.
set -euo pipefail

bundle_folder=$1
uri=$2
switch_on=${ZT_SWITCH:-master_active=1 band2_active=1}
switch_off=${ZT_SWITCH_OFF:-master_active=0}
band_freq=${ZT_BAND_FREQ:-band2_freq=1000}
band_gain=${ZT_BAND_GAIN:-band2_gain=12}
band_flat=${ZT_BAND_FLAT:-band2_gain=0}
export LV2_PATH="$bundle_folder"
JACK_SERVER_NAME=zt_controls
. "$(dirname "$0")/jack_session.sh"

lv2ls | grep -x "$uri" >/dev/null || { echo "lv2ls does not list $uri" >&3; exit 1; }
start_jack

# jalv reads its prompt from a pipe the test keeps open.
mkfifo "$work/prompt"
options=()
for item in $switch_on $band_freq $band_gain; do options+=(-c "$item"); done
stdbuf -oL jalv -n zt -x "${options[@]}" "$uri" <"$work/prompt" >"$work/jalv.log" 2>&1 &
exec 4>"$work/prompt"

plugin_started() { jack_lsp 2>/dev/null | grep "^zt:${audio_ports[3]}$" >/dev/null; }
read -r -a audio_ports <<<"${ZT_AUDIO_PORTS:-audio_in_1 audio_in_2 audio_out_1 audio_out_2}"
wait_for plugin_started || { echo "jalv did not start" >&3; cat "$work/jalv.log" >&3; exit 1; }
names=(audio_in_1 audio_in_2 audio_out_1 audio_out_2)
for i in 0 1 2 3; do
    [ "${audio_ports[$i]}" = "${names[$i]}" ] || jack_alias "zt:${audio_ports[$i]}" "zt:${names[$i]}" >/dev/null
done

status=0
# Sends "set SYMBOL VALUE" for each symbol=value and waits until jalv has taken it (it answers
# "SYMBOL = VALUE" with six decimals) or refused it.
set_controls() {
    local item symbol value before
    for item in $1; do
        symbol=${item%%=*}
        value=${item#*=}
        before=$(wc -l <"$work/jalv.log")
        echo "set $symbol $value" >&4
        answered() { tail -n +"$((before + 1))" "$work/jalv.log" | grep "^\(> \)*$symbol = \|error: .*\b$symbol\b" >/dev/null; }
        wait_for answered || { echo "jalv did not answer set $symbol $value" >&3; exit 1; }
        if tail -n +"$((before + 1))" "$work/jalv.log" | grep "^\(> \)*$symbol = " | sed 's/^\(> \)*/  jalv: /' >&3; then
            :
        else
            echo "FAIL: jalv refuses set $symbol $value: $(tail -n +"$((before + 1))" "$work/jalv.log" | grep error:)" >&3
            status=1
        fi
    done
}

sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 2 sine 1000 vol 0.1
read -r in_peak _ < <(peak_of "$work/in.wav" 0.5)
# One second from the middle of the recording, where the sine plays; in dB against the input.
level_db() {
    record_through zt "$work/in.wav" "$work/$1.wav" 3
    local peak db
    read -r peak _ < <(peak_of "$work/$1.wav" 0.8)
    db=$(awk -v p="$peak" -v i="$in_peak" 'BEGIN { printf "%.2f", (p > 0 ? 20 * log(p / i) / log(10) : -999) }')
    echo "$db dB (peak $peak, in $in_peak): $2" >>"$work/levels.txt"
    echo "$db"
}

echo "started with: ${options[*]}" >&3
if grep "warning: .*control" "$work/jalv.log" >&3; then
    echo "FAIL: jalv ignores controls given with -c" >&3
    status=1
fi
boosted=$(level_db boosted "switched on, boost set with -c")
set_controls "$band_flat"
flat=$(level_db flat "switched on, band gain back to flat at jalv's prompt")
set_controls "$switch_off"
set_controls "$band_gain"
off=$(level_db off "switched off at jalv's prompt, boost set again")
set_controls "$switch_on"
again=$(level_db again "switched on again at jalv's prompt")
sed 's/^/level: /' "$work/levels.txt" >&3

# What jalv shows: its "controls" listing, closed by the error an unknown symbol gives.
lines=$(wc -l <"$work/jalv.log")
echo "controls" >&4
echo "set zt_end_of_listing 0" >&4
listed() { tail -n +"$((lines + 1))" "$work/jalv.log" | grep "zt_end_of_listing" >/dev/null; }
wait_for listed || { echo "jalv did not list its controls" >&3; exit 1; }
echo "jalv shows:" >&3
tail -n +"$((lines + 1))" "$work/jalv.log" | grep -v "zt_end_of_listing" | sed 's/^\(> \)*/  /' >&3 || true

check() { # check DESCRIPTION AWK-CONDITION
    if awk -v boosted="$boosted" -v flat="$flat" -v off="$off" -v again="$again" "BEGIN { exit !($2) }"; then
        echo "ok: $1" >&3
    else
        echo "FAIL: $1" >&3
        status=1
    fi
}
check "switched on, the boost set with -c raises the sine by $boosted dB (expected 9..15)" "boosted > 9 && boosted < 15"
check "switched on, band gain at flat: the sine comes out as it went in ($flat dB)" "flat > -0.1 && flat < 0.1"
check "switched off, the boost changes nothing ($off dB)" "off > -0.1 && off < 0.1"
check "switched on again at the prompt, the boost raises the sine by $again dB (expected 9..15)" "again > 9 && again < 15"
# A failed jassert inside the loaded plug-in (its own copy of the framework logs it).
if grep "JUCE Assertion failure" "$work/jalv.log" >&3; then
    echo "FAIL: the plug-in logged assertions in jalv" >&3
    status=1
fi
exit $status
