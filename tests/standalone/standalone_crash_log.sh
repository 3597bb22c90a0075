#!/usr/bin/env bash
# The stand-alone app, whose process is ours, writes a crash record for a fault anywhere in it and then
# ends as the fault's default action ends it.
# Usage: standalone_crash_log.sh <path of the stand-alone executable>
set -euo pipefail

app=$1
home=$(mktemp -d)
log="$home/app.log"
crash_log="$home/.config/Brelvanox/ZorTavelo/CrashLog.txt"
ulimit -c 0

HOME="$home" "$app" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

# Ready when its window is up and the crash log, opened when the handler goes in, exists.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Zor Tavelo"' && [ -f "$crash_log" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the app ended early"; cat "$log"; exit 1; }
    sleep 0.1
done
xwininfo -root -tree | grep -q '"Zor Tavelo"' || { echo "no window titled Zor Tavelo"; cat "$log"; exit 1; }

kill -SEGV "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq $((128 + 11)) ] || { echo "the app ended with status $status, not by SIGSEGV"; exit 1; }

[ -f "$crash_log" ] || { echo "no CrashLog.txt"; exit 1; }
records=$(grep -c "^Stack trace recorded on " "$crash_log")
[ "$records" -eq 1 ] || { echo "$records records instead of one"; cat "$crash_log"; exit 1; }
tail -c 40 "$crash_log" | grep -q "Signal 11 (segmentation fault)$" || { echo "the record does not end with the fault"; tail -n 3 "$crash_log"; exit 1; }
echo "one record:"
head -n 2 "$crash_log"
