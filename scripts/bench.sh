#!/usr/bin/env bash
# Builds the benchmarks (Release, in a build folder of their own) and runs them. Extra arguments go
# to the benchmark program, e.g. scripts/bench.sh --benchmark_filter=Flood
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

configure build-bench -DCMAKE_BUILD_TYPE=Release -DMELVARO_BUILD_TESTS=OFF -DMELVARO_BUILD_BENCHMARKS=ON
cmake --build build-bench --parallel "$JOBS" --target melvaro_benchmarks

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
exec build-bench/benchmarks/melvaro_benchmarks "$@"
