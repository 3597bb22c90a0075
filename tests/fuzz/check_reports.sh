#!/usr/bin/env bash
# Every way a fuzzer can stop leaves libFuzzer's report and the input that did it: each fuzzer is given
# the marker inputs (tests/fuzz/FuzzerSupport.h) that fail on purpose by a failed assertion, an abort,
# a trap, a segmentation fault, a heap overflow and a hang.
# Usage: check_reports.sh <folder of the fuzzers>
set -uo pipefail
fuzzers=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# marker, then what libFuzzer's or the sanitizer's report says
checks=(
    "assert|ERROR: libFuzzer: deadly signal"
    "abort|ERROR: libFuzzer: deadly signal"
    "trap|ERROR: libFuzzer: deadly signal"
    "segv|ERROR: AddressSanitizer: SEGV"
    "overflow|ERROR: AddressSanitizer: heap-buffer-overflow"
    "hang|ERROR: libFuzzer: timeout"
)

failures=0
names=(state settings html number vst3 lv2)
for name in "${names[@]}"; do
    for check in "${checks[@]}"; do
        marker=${check%%|*}
        expected=${check#*|}
        case=$work/$name-$marker
        mkdir -p "$case/artifacts" "$case/corpus"
        printf 'zt-marker:%s' "$marker" >"$case/corpus/input"
        # A corpus folder, as when fuzzing: a single file given alone is run without saving artifacts.
        ZT_FUZZ_MARKERS=1 ASAN_OPTIONS=detect_leaks=0 timeout 120 "$fuzzers/zt_${name}_fuzzer" -timeout=3 \
            -runs=1 -artifact_prefix="$case/artifacts/" "$case/corpus" >"$case/log" 2>&1
        status=$?
        artifact=$(find "$case/artifacts" -type f | head -n 1)
        if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || ! grep -qF "$expected" "$case/log" ||
            [ -z "$artifact" ] || ! cmp -s "$artifact" "$case/corpus/input"; then
            echo "FAIL: zt_${name}_fuzzer on '$marker' (exit $status) left no report '$expected' or no artifact"
            tail -n 20 "$case/log"
            failures=$((failures + 1))
        else
            echo "ok: zt_${name}_fuzzer on '$marker': $(basename "$artifact")"
        fi
    done
done

total=$((${#checks[@]} * ${#names[@]}))
echo "fuzzer reports: $((total - failures)) of $total as expected"
[ "$failures" -eq 0 ]
