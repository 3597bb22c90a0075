#!/usr/bin/env bash
# Builds the stand-alone app in Release and measures the editor's CPU in it under a virtual X display:
# the main screen, the help open, the window unmapped (no audio device in these three) and the main
# screen with noise from a dummy JACK server. Arguments: seconds per state (15), repeats (1).
# ZT_APP=<executable> measures an app built elsewhere instead.
set -euo pipefail
cd "$(dirname "$0")/.."

app=${ZT_APP:-}
if [[ -z "$app" ]]; then
    scripts/install-dependencies.sh test
    export CCACHE_BASEDIR="$PWD"
    export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_FORMATS=Standalone \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build/release -j"$(nproc)" --target ZorTavelo_Standalone
    app="build/release/ZorTavelo_artefacts/Release/Standalone/Zor Tavelo"
fi

export JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu
xvfb-run -a -s "-screen 0 1280x1024x24" python3 scripts/benchmark_editor.py "$app" "$@"
