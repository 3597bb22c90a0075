#!/usr/bin/env bash
# Runs the fuzzers in the AddressSanitizer + UndefinedBehaviorSanitizer build for a given time each,
# then merges what they found into the seed corpora (tests/fuzz/corpus/<name>/), which the unit tests
# replay: commit the new files there.
#
# Usage: bash scripts/fuzz.sh MINUTES [NAME...]
#   NAME: state, html, settings, number, vst3, lv2 (default: all of them)
#   FUZZ_JOBS=N   run up to N fuzzers at a time (default 1)
#   FUZZ_NO_BUILD=1   use the fuzzers already built in build/asan
# Each fuzzer's output goes to build/asan/fuzz-logs/<name>.log, a finding to build/asan/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] || { sed -n '2,10p' "$0"; exit 2; }
minutes=$1
shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(state html settings number vst3 lv2)
jobs=${FUZZ_JOBS:-1}
tree=build/asan

# Options of each fuzzer beyond the common ones.
declare -A options=(
    [state]=""
    [html]="-dict=tests/fuzz/html.dict"
    [settings]="-dict=tests/fuzz/settings.dict -max_len=16384"
    [number]="-dict=tests/fuzz/number.dict"
    [vst3]=""
    [lv2]=""
)
for name in "${names[@]}"; do
    [ -n "${options[$name]+set}" ] || { echo "no fuzzer named $name"; exit 2; }
done

if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_BUILD_TESTS=ON -DZT_BUILD_FUZZERS=ON \
        "-DZT_FORMATS=Standalone;VST3;LV2" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZT_SANITIZERS=fuzzer-no-link,address,undefined >/dev/null
    targets=()
    for name in "${names[@]}"; do
        targets+=("zt_${name}_fuzzer")
    done
    cmake --build "$tree" -j"$(nproc)" --target "${targets[@]}" 2>&1 | tail -n 1
fi

mkdir -p "$tree/fuzz-logs" "$tree/fuzz-findings"

# run <name>: fuzzes for the given minutes; new inputs go to a corpus in the build tree.
run() {
    local name=$1
    local corpus="$tree/fuzz-corpus/$name"
    mkdir -p "$corpus"
    # shellcheck disable=SC2086
    "$tree/tests/fuzz/zt_${name}_fuzzer" -max_total_time=$((minutes * 60)) -timeout=3 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$tree/fuzz-findings/$name-" ${options[$name]} \
        "$corpus" "tests/fuzz/corpus/$name" >"$tree/fuzz-logs/$name.log" 2>&1
}

failed=()
pids=()
running() {
    local count=0 pid
    for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            count=$((count + 1))
        fi
    done
    echo "$count"
}
for name in "${names[@]}"; do
    while [ "$(running)" -ge "$jobs" ]; do
        sleep 5
    done
    echo "fuzzing $name for $minutes min"
    run "$name" &
    pids+=("$!")
done
for i in "${!names[@]}"; do
    wait "${pids[$i]}" || failed+=("${names[$i]}")
done

# Keeps the inputs that add coverage to the seed corpus, then reports each run.
for name in "${names[@]}"; do
    "$tree/tests/fuzz/zt_${name}_fuzzer" -merge=1 ${options[$name]} "tests/fuzz/corpus/$name" \
        "$tree/fuzz-corpus/$name" >"$tree/fuzz-logs/$name-merge.log" 2>&1 || failed+=("$name (merge)")
    log="$tree/fuzz-logs/$name.log"
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
    added=$(grep -o 'MERGE-OUTER: [0-9]* new files' "$tree/fuzz-logs/$name-merge.log" || true)
    echo "$name: $runs runs, ${coverage:-no coverage line}, ${added:-merge failed}"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]} (see $tree/fuzz-logs/ and $tree/fuzz-findings/)"
    exit 1
fi
echo "no findings; commit the new files in tests/fuzz/corpus/"
