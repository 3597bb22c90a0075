#!/usr/bin/env bash
# The built plug-in binaries export their format's entry points and nothing else.
# Usage: exported_symbols.sh <VST3 binary> <LV2 binary>
set -euo pipefail

check() {
    local binary=$1
    shift
    local expected actual
    expected=$(printf '%s\n' "$@" | sort)
    actual=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort)
    if [ "$actual" != "$expected" ]; then
        echo "$binary exports other symbols than its entry points:"
        diff <(echo "$expected") <(echo "$actual") || true
        return 1
    fi
    echo "$binary: $(echo "$actual" | tr '\n' ' ')"
}

status=0
check "$1" GetPluginFactory ModuleEntry ModuleExit || status=1
check "$2" lv2_descriptor lv2ui_descriptor || status=1
exit $status
