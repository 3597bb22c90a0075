#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: the engine, display and editor benchmarks with their
# ratios against the reference loop, then the built LV2 bundle against another maker's parametric EQ
# in the framework's LV2 host. Arguments go to both programs (e.g. --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh test

export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
cmake -S . -B build/benchmark -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_FORMATS="Standalone;LV2" \
    -DZT_BUILD_BENCHMARKS=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/benchmark -j"$(nproc)" --target zt_benchmarks zt_peer_benchmark
export JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu
build/benchmark/benchmarks/zt_benchmarks "$@"
build/benchmark/benchmarks/zt_peer_benchmark_artefacts/Release/zt_peer_benchmark "$@"
