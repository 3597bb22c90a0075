#!/usr/bin/env bash
# Runs lv2lint on the LV2 bundle, with its UI tests on a private Xvfb, and fails on any FAIL it reports
# (or if it does not finish). Prints every item that is not a PASS, with its explanation, and the counts.
# lv2lint must be built without its clone() child (in-process): with it, the framework's message thread
# keeps the child from being reaped and lv2lint hangs. Its UI test opens the editor in a real window, which
# needs the window manager's atoms that a bare X server lacks; they are made here.
# Usage: lv2lint_check.sh <lv2lint, or its lv2lint.bin> <bundle folder, or the folder holding it> <plug-in URI>
# ZT_LINT_OUTPUT=FILE keeps lv2lint's whole report (passes included) in FILE.
set -euo pipefail

lint=$1
folder=$(realpath "$2")
uri=$3

# The bundle lilv finds the plug-in in, from its file: URI (percent-encoded: "Zor%20Tavelo.lv2").
[[ "$folder" == *.lv2 ]] && folder=$(dirname "$folder")
bundle=$(LV2_PATH="$folder" lv2info "$uri" 2>/dev/null | sed -n 's|^\s*Bundle:\s*file://||p' | sed -n 1p)
bundle=$(printf '%b' "${bundle//%/\\x}")
[ -n "$bundle" ] && [ -f "$bundle/manifest.ttl" ] || { echo "no bundle for $uri in $folder"; exit 1; }
bundle=${bundle%/}

# The bare program needs its allocation and real-time checks preloaded, as its wrapper script does.
command=("$lint")
if [[ "$lint" == *.bin ]] && [ -f "$(dirname "$lint")/lv2lint.so" ]; then
    command=(env LD_PRELOAD="$(dirname "$lint")/lv2lint.so" "$lint")
fi

work=$(mktemp -d)
cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset keeps the atoms made below after xprop disconnects.
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1280x1024x24 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# The list tests/support/XWindows.cpp makes for the editor tests. A root-window property of type ATOM
# per name interns it (xprop takes the whole of a value as one atom's name).
atoms=(WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING _NET_WM_WINDOW_TYPE
    _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE
    _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE
    _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_RESIZE _NET_WM_ACTION_FULLSCREEN _NET_WM_ACTION_MINIMIZE
    _NET_WM_ACTION_CLOSE _NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS _WIN_HINTS KWM_WIN_DECORATION
    _KDE_NET_WM_WINDOW_TYPE_OVERRIDE)
for i in "${!atoms[@]}"; do
    xprop -root -f "ZT_ATOM_$i" 32a -set "ZT_ATOM_$i" "${atoms[$i]}"
done

# The LV2 vocabularies' own data (the UI classes' labels) is in the system's LV2 folder.
set +e
LV2_PATH=/usr/lib/lv2 timeout 600 "${command[@]}" -S all -I "$bundle/" "$uri" >"$work/lint.txt" 2>&1
status=$?
set -e

[ -z "${ZT_LINT_OUTPUT:-}" ] || cp "$work/lint.txt" "$ZT_LINT_OUTPUT"
# Every item but the passes, each with the lines that explain it.
awk '/^ *\[[A-Z]+\] / { show = ($1 != "[PASS]") } !/^ *\[[A-Z]+\] / && !/^        / { show = 1 } show' "$work/lint.txt"
for kind in PASS NOTE WARN FAIL; do
    printf '%s %d  ' "$kind" "$(grep -c "^ *\[$kind\] " "$work/lint.txt" || true)"
done
echo "(lv2lint exit status $status)"

if [ "$status" -ge 124 ]; then
    echo "lv2lint did not finish (status $status)"
    exit 1
fi
grep -q "^ *\[PASS\] " "$work/lint.txt" || { echo "lv2lint checked nothing"; exit 1; }
! grep -q "^ *\[FAIL\] " "$work/lint.txt"
