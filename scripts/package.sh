#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release with Debian's hardening flags and writes its
# Debian package, the only file there, into build/package/. Install it with
#   sudo apt-get install ./build/package/zor-tavelo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh package

tree=build/release
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
# Debian's hardening flags (stack protector, fortified functions, read-only relocations), without its
# optimisation and debugging flags: the Release configuration has its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP="-g -O2" DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_FORMATS="VST3;LV2;Standalone" \
    -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCHMARKS=OFF -DZT_BUILD_TOOLS=OFF -DZT_BUILD_FUZZERS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$tree" -j"$(nproc)"

rm -rf "$tree/cpack" build/package
(cd "$tree" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
mkdir -p build/package
mv "$tree"/cpack/*.deb build/package/
echo "Package: $(ls build/package/*.deb)"
