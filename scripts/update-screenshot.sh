#!/usr/bin/env bash
# Renders the editor with the project's screenshot test and copies the picture to docs/editor.png,
# the one the README shows. Run it after a change to what the editor looks like, and commit the file.
set -euo pipefail
cd "$(dirname "$0")/.."

# The same pinned fonts as the tests, so that the picture does not depend on what else is installed.
export JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_BUILD_TESTS=ON >/dev/null
cmake --build build/debug --target zt_tests
xvfb-run -a -s "-screen 0 1280x1024x24" build/debug/tests/zt_tests --gtest_filter=Editor.Screenshots
mkdir -p docs
cp build/debug/screenshots/editor-normal.png docs/editor.png
echo "docs/editor.png updated"
