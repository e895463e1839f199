#!/usr/bin/env bash
# Builds the benchmarks, the Standalone app and the LV2 plug-in (Release, in a build folder of their
# own) and runs every benchmark; then the window's message-thread load (scripts/window_cpu.sh) and
# the plug-in's idle message thread in a host (scripts/measure-plugin-idle.sh). Extra arguments go
# to the benchmark program alone and skip the two measures, e.g. scripts/bench.sh --benchmark_filter=Flood
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

configure build-bench -DCMAKE_BUILD_TYPE=Release -DMELVARO_BUILD_TESTS=OFF -DMELVARO_BUILD_BENCHMARKS=ON
cmake --build build-bench --parallel "$JOBS" --target melvaro_benchmarks melvaro_screen_latency Melvaro_Standalone Melvaro_LV2

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
build-bench/benchmarks/melvaro_benchmarks "$@"
if [ $# -eq 0 ]; then
    scripts/window_cpu.sh build-bench/Melvaro_artefacts/Release/Standalone/Melvaro
    scripts/measure-plugin-idle.sh build-bench/Melvaro_artefacts/Release/LV2/Melvaro.lv2
fi
