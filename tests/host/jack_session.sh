# shellcheck shell=bash
# Sourced by the host tests that run a plug-in under a dummy JACK server (bash, set -euo pipefail).
# Before sourcing, set JACK_SERVER_NAME: one fixed name per test, since JACK keeps a small registry of
# servers and a stale entry under the same name is cleaned up when the next server starts, where new
# names would fill it; tests that may run at once need different names.
# Gives: $work (a temporary folder, removed at exit, with every log), start_jack, wait_for,
# record_through, peak_of; a failing test shows the last lines of every log. Messages for the report
# go to file descriptor 3: JACK clients print to stderr as they lose the server during cleanup, and
# stderr goes to a log.

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="$JACK_SERVER_NAME"
export JACK_NO_AUDIO_RESERVATION=1

jack_session_cleanup() {
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "failed (status $status); logs:" >&3
        tail -n 20 "$work"/*.log >&3 2>/dev/null || true
    fi
    # shellcheck disable=SC2046 # one argument per job
    kill $(jobs -p) 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${jackd_pid:-}" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    rm -rf "$work"
}
exec 3>&1 2>"$work/stderr.log"
trap jack_session_cleanup EXIT

start_jack() {
    jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    jack_wait --wait --timeout 20 >/dev/null || { echo "the JACK server did not start" >&3; exit 1; }
}

# Runs a check until it passes or the deadline (20 s, generous for a busy machine) is up.
wait_for() {
    for _ in $(seq 400); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# record_through CLIENT IN.wav OUT.wav SECONDS: plays IN.wav into CLIENT:audio_in_1/2 while recording
# CLIENT:audio_out_1/2 for SECONDS into OUT.wav.
# Both recorder inputs are connected (jack_lsp lists each port's connections indented under it; the
# plug-in's ports may be known to the recorder by their aliases).
recorder_connected() { [ "$(jack_lsp -c 2>/dev/null | grep -c "^ .*jackrec")" -ge 2 ]; }
record_through() {
    local client=$1 input=$2 output=$3 seconds=$4 recorder
    jack_rec -f "$output" -d "$seconds" "$client:audio_out_1" "$client:audio_out_2" >/dev/null 2>&1 &
    recorder=$!
    wait_for recorder_connected || { echo "the recorder did not connect" >&3; exit 1; }
    JACK_PLAY_CONNECT_TO="$client:audio_in_%d" jack-play "$input" >/dev/null 2>&1
    wait "$recorder"
}

# peak_of FILE START: the peak amplitude and rough frequency over one second from START (seconds).
peak_of() {
    sox "$1" -n trim "$2" 1 stat 2>&1 | awk '/Maximum amplitude/ { p = $3 } /Rough   frequency/ { f = $3 } END { print p, f }'
}
