#!/usr/bin/env bash
# Builds every test tree, each with only the targets its tests need, and runs all their tests through
# one CTest, so that the run ends with a single summary line.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

debug=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1")
trees=()

# tree DIR "TARGETS" [cmake args...]: configures DIR, builds TARGETS in it and adds its tests to the run.
tree() {
    local dir="$1" targets="$2"; shift 2
    configure "$dir" "$@"
    # shellcheck disable=SC2086 # TARGETS is a list
    cmake --build "$dir" --parallel "$JOBS" --target $targets
    trees+=("$dir")
}

# The plug-in in every format (gcc), the test suites and the host checks that load its bundles.
tree build-test all "${debug[@]}"

# The libFuzzer targets and the test suites under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang); no plug-in formats, no host checks.
tree build-fuzz "melvaro_fuzzers melvaro_tests melvaro_harmony_tests melvaro_ui_tests" "${FUZZ_TREE_ARGS[@]}"

# The test suites under ThreadSanitizer (gcc), among them the test that runs the audio, message and
# host threads on one processor and the plug-in wrappers' own message thread; no plug-in formats, no
# host checks.
tree build-tsan "melvaro_tests melvaro_harmony_tests melvaro_juce_tests" "${debug[@]}" -DMELVARO_SANITIZER=thread -DMELVARO_BUILD_HOST_CHECKS=OFF

# One CTest over all trees.
mkdir -p build-all
{
    echo "# Written by scripts/test.sh: the test trees of one run."
    for dir in "${trees[@]}"; do
        echo "subdirs(\"$ROOT/$dir\")"
    done
} > build-all/CTestTestfile.cmake

# One virtual display for the whole run: the real-window tests open the Standalone app and an LV2
# host's window on it.
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null' EXIT
start_display 1280x1024x24 build-all/xvfb.log || exit 1

cd build-all
ctest --output-on-failure --parallel "$JOBS"
