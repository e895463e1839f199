#!/usr/bin/env bash
# Builds the plug-in in every format with the test suites, and runs every test through CTest.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

configure build-test -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DMELVARO_BUILD_TESTS=ON
cmake --build build-test --parallel "$JOBS"

cd build-test
ctest --output-on-failure --parallel "$JOBS"
