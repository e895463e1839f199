#!/usr/bin/env bash
# The memory of a host process as a musician opens, closes and reopens the plug-in's window: the
# VST3 in a host on JUCE's VST3 hosting (tests/hosts/WindowMemory.cpp), its window 1000 and 2000
# wide, on a virtual display of its own. Prints the process's RSS and PSS in each state.
#
# Usage: scripts/measure-window-memory.sh [BUILD_DIR]   (a test tree: build-test unless named;
#        cmake --build BUILD_DIR --target melvaro_window_memory builds what it runs)
set -euo pipefail
source "$(dirname "$0")/common.sh"

build="$(realpath "${1:-$ROOT/build-test}")"
program="$build/tests/hosts/melvaro_window_memory"
bundle="$(find "$build/Melvaro_artefacts" -maxdepth 3 -name Melvaro.vst3 -type d | head -1)"
[ -x "$program" ] && [ -n "$bundle" ] || { echo "build melvaro_window_memory in $build first"; exit 1; }
command -v Xvfb > /dev/null || { echo "Xvfb is not installed (make deps)"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/melvaro-window-memory-XXXXXX")"
xvfb_pid=""
finish() {
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; } || true
    rm -rf "$work"
}
trap finish EXIT

# A display of our own, large enough for the window at 2000 x 1544.
start_display 2200x1700x24 /dev/null

for width in 1000 2000; do
    "$program" "$bundle" "$width" | grep -v '^JUCE v'
done
