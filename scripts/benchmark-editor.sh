#!/usr/bin/env bash
# Builds the stand-alone app in Release and measures the editor's CPU in it under a virtual X display:
# the main screen, the help open, the window unmapped (no audio device in these three) and the main
# screen with noise from a dummy JACK server; beside it, in the same run, an empty window of the framework
# (zt_empty_window) shown and unmapped. Arguments: seconds per state (15), repeats (1).
# ZT_APP=<executable> and ZT_EMPTY_WINDOW=<executable> measure programs built elsewhere instead.
set -euo pipefail
cd "$(dirname "$0")/.."

app=${ZT_APP:-}
empty_window=${ZT_EMPTY_WINDOW:-}
if [[ -z "$app" || -z "$empty_window" ]]; then
    scripts/install-dependencies.sh test
    export CCACHE_BASEDIR="$PWD"
    export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
    cmake -S . -B build/editor-benchmark -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_FORMATS=Standalone \
        -DZT_BUILD_BENCHMARKS=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build/editor-benchmark -j"$(nproc)" --target ZorTavelo_Standalone zt_empty_window
    app=${app:-"build/editor-benchmark/ZorTavelo_artefacts/Release/Standalone/Zor Tavelo"}
    empty_window=${empty_window:-$(find build/editor-benchmark/benchmarks -type f -name zt_empty_window -perm -u+x | head -n 1)}
fi
export ZT_EMPTY_WINDOW="$empty_window"

export JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu
xvfb-run -a -s "-screen 0 1280x1024x24" python3 scripts/benchmark_editor.py "$app" "$@"
