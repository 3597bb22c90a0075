#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it as a user gets it: lintian on the
# package and its control fields; `cmake --install` into another prefix under DESTDIR; then the package
# installed with apt: its desktop entry and AppStream data validated, the LV2 plug-in found by its URI in
# /usr/lib/lv2 by lilv (jalv) and by the framework's host, the VST3 loaded from /usr/lib/vst3, each
# processing audio, and the app started on an X display from its command; finally the package removed,
# with nothing of it left. The package is removed however the checks end.
# Usage: package_test.sh <build tree configured with ZT_BUILD_TESTS=ON, for the host test program>
set -euo pipefail
cd "$(dirname "$0")/../.."

host_tree=$1
package=zor-tavelo
lv2_bundle="/usr/lib/lv2/Zor Tavelo.lv2"
vst3_bundle="/usr/lib/vst3/Zor Tavelo.vst3"
app=/usr/bin/zor-tavelo
app_id=com.brelvanox.zortavelo
uri=$(sed -n 's/^set(ZT_LV2_URI "\(.*\)")$/\1/p' CMakeLists.txt)
version=$(sed -n 's/^project(ZorTavelo VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
# -noreset: an X server that resets when its last client leaves turns away a client connecting then.
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

fail() {
    echo "FAILED: $*"
    exit 1
}

if [ -z "$uri" ] || [ -z "$version" ]; then
    fail "cannot read the LV2 URI and the version from CMakeLists.txt"
fi

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    fail "$package is installed already; remove it before the test (apt-get purge $package)"
fi

scripts/install-dependencies.sh test
cmake --build "$host_tree" --target zt_host_tests >/dev/null
host_tests=$(find "$host_tree/tests/zt_host_tests_artefacts" -type f -name zt_host_tests -perm -u+x | head -n 1)
[ -n "$host_tests" ] || fail "no zt_host_tests in $host_tree"

bash scripts/package.sh
mapfile -t debs < <(find build/package -maxdepth 1 -type f)
if [ ${#debs[@]} -ne 1 ] || [[ ${debs[0]} != *.deb ]]; then
    fail "build/package/ should hold one .deb: ${debs[*]}"
fi
deb=./${debs[0]}

work=$(mktemp -d)
cleanup() {
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        echo "removing $package"
        DEBIAN_FRONTEND=noninteractive apt-get purge -y "$package" >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

echo "-- lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

echo "-- control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
# The dependencies come from the binaries: the C++ runtime, and FFTW for the preamp.
for library in libc6 libstdc++6 libfftw3-single3; do
    field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done

echo "-- cmake --install into another prefix under DESTDIR"
DESTDIR="$work/destdir" cmake --install build/release --prefix /opt/zt >/dev/null
for path in "lib/lv2/Zor Tavelo.lv2/manifest.ttl" "lib/vst3/Zor Tavelo.vst3/Contents/x86_64-linux/Zor Tavelo.so" \
    bin/zor-tavelo "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/48x48/apps/$app_id.png" share/doc/zor-tavelo/LICENSE share/doc/zor-tavelo/README.md; do
    [ -e "$work/destdir/opt/zt/$path" ] || fail "cmake --install did not write <prefix>/$path"
done

# Which of the package's paths exist before it is installed: only those may remain after its removal.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$' >"$work/paths"
while IFS= read -r path; do
    [ -e "$path" ] && echo "$path"
done <"$work/paths" >"$work/existing"

echo "-- installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    fail "apt-get install"
}

echo "-- desktop entry and AppStream data"
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Exec=$(basename "$app")" "/usr/share/applications/$app_id.desktop" || fail "the desktop entry runs another command"

echo "-- the LV2 plug-in by its URI in /usr/lib/lv2, through lilv (jalv)"
bash tests/host/jalv_passthrough.sh /usr/lib/lv2 "$uri" || fail "jalv with the installed LV2 plug-in"

echo "-- the installed VST3 and LV2 plug-ins in the framework's host"
# Every case of loading, equalising, defaults and state, in both formats; and the host's own threads
# beside the plug-in's message thread (re-preparing and deleting, the audio thread's cost per block while
# the editor opens), with the optimised build users get.
host_cases='BuiltBundles/HostedPlugin.*:BuiltBundles/HostThreads.*'
# A home of its own keeps copies in ~/.lv2 off the LV2 path; lilv's notes about the system's other
# bundles go to a log, shown on failure.
mkdir -p "$work/home"
if ! HOME="$work/home" ZT_VST3_BUNDLE="$vst3_bundle" ZT_LV2_BUNDLE="$lv2_bundle" \
    "${xvfb[@]}" "$host_tests" --gtest_filter="$host_cases" --gtest_brief=1 2>"$work/host.log"; then
    grep -v "Reloading plugin" "$work/host.log"
    fail "the framework's host with the installed plug-ins"
fi

echo "-- the app from its command"
"${xvfb[@]}" bash tests/standalone/standalone_starts.sh "$(command -v zor-tavelo)" || fail "the installed app"

echo "-- removing $package"
DEBIAN_FRONTEND=noninteractive apt-get purge -y "$package" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    fail "apt-get purge"
}
left=()
while IFS= read -r path; do
    if [ -e "$path" ] && ! grep -qxF "$path" "$work/existing"; then
        left+=("$path")
    fi
done <"$work/paths"
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
for path in "$lv2_bundle" "$vst3_bundle" "$app" /usr/share/doc/zor-tavelo; do
    [ ! -e "$path" ] || fail "left after removal: $path"
done
echo "the package installs, works from the system folders and goes without a trace"
