#!/usr/bin/env bash
# The built binaries run on every x86-64 processor: instructions beyond the baseline (VEX or EVEX
# encoded, on ymm or zmm registers) appear only in the functions built for AVX2, which the engine
# calls only where the processor has it.
# Usage: baseline_instructions.sh <binary>...
set -euo pipefail

status=0
for binary in "$@"; do
    outside=$(objdump -d --no-show-raw-insn -C "$binary" | awk '
        /^[0-9a-f]+ <.*>:$/ { name = $0; next }
        $2 ~ /^v/ && name !~ /Avx2/ { print name }' | sort -u)
    if [ -n "$outside" ]; then
        echo "$binary has instructions beyond the baseline outside the AVX2 code:"
        echo "$outside" | head -20
        status=1
    else
        echo "$binary: beyond-baseline instructions only in the AVX2 code"
    fi
done
exit $status
