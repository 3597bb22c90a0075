#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; the ratios against the reference loop come last.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh test

export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
cmake -S . -B build/benchmark -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_FORMATS=Standalone \
    -DZT_BUILD_BENCHMARKS=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/benchmark -j"$(nproc)" --target zt_benchmarks
JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu build/benchmark/benchmarks/zt_benchmarks "$@"
