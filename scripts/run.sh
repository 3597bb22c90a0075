#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, installs the VST3 and LV2 bundles for this user
# (~/.vst3 and ~/.lv2) and starts the stand-alone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh build

export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_FORMATS="VST3;LV2;Standalone" \
    -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/app -j"$(nproc)" --target ZorTavelo_VST3 ZorTavelo_LV2 ZorTavelo_Standalone

artefacts=build/app/ZorTavelo_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Zor Tavelo.vst3" "$HOME/.lv2/Zor Tavelo.lv2"
cp -r "$artefacts/VST3/Zor Tavelo.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Zor Tavelo.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/Zor Tavelo.vst3 and $HOME/.lv2/Zor Tavelo.lv2"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No graphical display is available (DISPLAY is not set), so the stand-alone app cannot open its window."
    echo "Start it later from a desktop session: $PWD/$artefacts/Standalone/Zor Tavelo"
    exit 0
fi

exec "$artefacts/Standalone/Zor Tavelo"
