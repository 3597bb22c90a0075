#!/usr/bin/env bash
# Installs what is missing, builds everything the tests need and runs every test: the unit and GUI
# tests, the real-host and stand-alone app tests, the sanitizer builds and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh test

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
tree_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Pin the fonts, so that drawing does not depend on what else is installed.
export JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu

# One X server per run of tests. Without -noreset it resets whenever its last client leaves, and a test
# that connects in that moment is turned away (XOpenDisplay gives null), which a loaded machine makes
# likely between two test programs.
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

run_suite() {
    local tree=$1
    shift
    cmake --build "$tree" -j"$jobs"
    (cd "$tree" && "${xvfb[@]}" ctest --output-on-failure -j1 "$@")
}

echo "== Formatting: every source as clang-format lays it out"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

# Warnings in the project's own sources fail every build below.
tree_options+=(-DZT_WARNINGS_AS_ERRORS=ON)

echo "== Debug build: every test, the plug-in bundles in real hosts, the benchmark built"
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_BUILD_TESTS=ON -DZT_BUILD_BENCHMARKS=ON \
    "${tree_options[@]}" >/dev/null
run_suite build/debug

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests, then the fuzzers"
# The VST3 and LV2 plug-ins are built here for the fuzzers of the shipped entry points, which load them.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_BUILD_TESTS=ON -DZT_BUILD_FUZZERS=ON \
    "-DZT_FORMATS=Standalone;VST3;LV2" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZT_SANITIZERS=fuzzer-no-link,address,undefined "${tree_options[@]}" >/dev/null
cmake --build build/asan -j"$jobs" --target zt_tests zt_state_fuzzer zt_html_fuzzer zt_settings_fuzzer \
    zt_number_fuzzer zt_vst3_fuzzer zt_lv2_fuzzer
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${xvfb[@]}" ctest --output-on-failure -j1 -L unit)

# The lifetime and threading tests once more, many times over: a race that one run misses shows up in
# some of these. Each run prints its summary; the first failure stops it.
repeat_filter='Lifetime.*:EngineReplacement.*:Editor.SurvivesEngineReplacementFromAnotherThread'
repeat_filter+=':Editor.OpensAndClosesManyTimesWhileAudioRuns:UpdateCheck.NoCheckOutlives*'
repeat_filter+=':UpdateCheck.CheckerDeletedDuringTheRequest*:Lv2Plugin.RestoresWhileTheAudioThreadRuns'
# Every test that runs code of ours on more than one thread: the repeated ones, the audio thread beside
# parameter changes, and the update check's thread.
threading_filter="$repeat_filter:RealtimeSafety.*:SignalChain.*:UpdateCheck.*:Editor.RebindsWhenTheEngineIsReplacedOnTheMessageThread"
run_zt_tests() {
    local tree=$1 log=$2
    shift 2
    if ! (cd "$tree" && "${xvfb[@]}" tests/zt_tests "$@" --gtest_brief=1 \
        >"$log" 2>&1); then
        tail -n 100 "$tree/$log"
        return 1
    fi
    tail -n 2 "$tree/$log"
}
repeat_threading_tests() {
    local tree=$1 repeats=$2
    echo "== $tree: the lifetime and threading tests, $repeats times"
    run_zt_tests "$tree" repeats.log --gtest_filter="$repeat_filter" --gtest_repeat="$repeats" \
        --gtest_break_on_failure
}
ASAN_OPTIONS=detect_leaks=1 repeat_threading_tests build/asan "${ZT_REPEATS:-20}"

# fuzz <name> <seconds> [options]: new inputs go to a corpus in the build tree, the committed seeds stay.
# Every input reads in milliseconds; one that takes seconds is a finding, reported as a timeout.
fuzz() {
    local name=$1 seconds=$2
    shift 2
    mkdir -p "build/asan/fuzz-corpus/$name"
    "build/asan/tests/fuzz/zt_${name}_fuzzer" -max_total_time="$seconds" -timeout=3 -rss_limit_mb=4096 \
        -artifact_prefix=build/asan/ "$@" "build/asan/fuzz-corpus/$name" "tests/fuzz/corpus/$name"
}
echo "== Every way a fuzzer stops leaves libFuzzer's report and the input"
bash tests/fuzz/check_reports.sh build/asan/tests/fuzz
fuzz state 60
fuzz html 30 -dict=tests/fuzz/html.dict
fuzz settings 45 -dict=tests/fuzz/settings.dict -max_len=16384
fuzz number 30 -dict=tests/fuzz/number.dict
fuzz vst3 45
fuzz lv2 45

echo "== ThreadSanitizer: every test that runs on more than one thread"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_BUILD_TESTS=ON -DZT_FORMATS=Standalone \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZT_SANITIZERS=thread \
    "${tree_options[@]}" >/dev/null
cmake --build build/tsan -j"$jobs" --target zt_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
run_zt_tests build/tsan threading.log --gtest_filter="$threading_filter"
repeat_threading_tests build/tsan "${ZT_REPEATS:-20}"

# The optimisation users get: every unit test (the audio path's exactness, the heap-call counts, the
# parameters and saved state among them) built in Release. The host tests load the Release bundles in
# the package stage below.
echo "== Release build: the unit tests"
cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_TESTS=ON \
    -DZT_FORMATS=Standalone "${tree_options[@]}" >/dev/null
cmake --build build/release-tests -j"$jobs" --target zt_tests
run_zt_tests build/release-tests release.log

echo "== The Debian package: built in Release, checked, installed, run from the system folders, removed"
bash tests/package/package_test.sh build/debug

echo "All tests passed."
