#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs; does nothing when all are present.
# Usage: scripts/install-dependencies.sh [build|package|test]
set -euo pipefail

build_packages=(
    cmake g++ ninja-build ccache pkg-config
    # The VST3 plug-in compiles the framework's VST3 client from a patched copy (source/vst3).
    patch
    juce-modules-source juce-tools libcurl4-openssl-dev
    # The preamp's convolution: FFTW in single precision, with its threads library.
    libfftw3-dev
    # The stand-alone app's JACK devices (libjack itself is loaded at run time, when present).
    libjack-jackd2-dev
    fonts-dejavu-core fonts-liberation2
)
test_packages=(
    libgtest-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
    xvfb xauth x11-utils x11-apps xdotool python3
    # Serves a desktop scale of 2 to the app under test (the sharpness test at twice the pixel density).
    xsettingsd
    lilv-utils liblilv-dev lv2-dev sordi sox jalv jackd2 jack-tools
    # A host's way of showing an LV2's user interface (the touch test host), and a host users run.
    libsuil-dev ardour
    # Other makers' LV2 plug-ins on the system's LV2 path: the host tests must find ours among them.
    lsp-plugins-lv2
    # A third sans-serif face the desktop may pick: the button captions are tested with each.
    fonts-noto-core
)

# The Debian package: the build flags, the dependencies read from the binaries (dpkg-shlibdeps) and the
# checks of the package and its desktop files.
package_packages=(dpkg-dev file lintian desktop-file-utils appstream)

packages=("${build_packages[@]}")
case "${1:-build}" in
    package) packages+=("${package_packages[@]}") ;;
    test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
