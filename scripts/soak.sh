#!/usr/bin/env bash
# The long run of the no-stuck-notes property: many more seeds and longer performances than the
# test suite plays, in an optimised build of its own (assertions kept), split over every core.
#   MELVARO_SOAK_SEEDS   seeds in all (default 4000)
#   MELVARO_SOAK_FIRST   the first seed (default 1000; the suite plays seeds below 100)
#   MELVARO_SOAK_BLOCKS  blocks per performance (default 3000)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

seeds="${MELVARO_SOAK_SEEDS:-4000}"
first="${MELVARO_SOAK_FIRST:-1000}"
blocks="${MELVARO_SOAK_BLOCKS:-3000}"

configure build-soak -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O2" -DMELVARO_BUILD_TESTS=ON
cmake --build build-soak --parallel "$JOBS" --target melvaro_tests

shards=$(( JOBS < seeds ? JOBS : seeds ))
per=$(( (seeds + shards - 1) / shards ))
logs="build-soak/soak-logs"
rm -rf "$logs"
mkdir -p "$logs"

echo "Soak: $seeds seeds from $first, $blocks blocks each, in $shards shards"
pids=()
for (( i = 0; i < shards; i++ )); do
    start=$(( first + i * per ))
    count=$(( per < first + seeds - start ? per : first + seeds - start ))
    (( count > 0 )) || break
    MELVARO_SOAK_SEEDS="$count" MELVARO_SOAK_FIRST="$start" MELVARO_SOAK_BLOCKS="$blocks" \
        build-soak/tests/melvaro_tests --gtest_filter='NoStuckNotesSoak.*' > "$logs/shard-$i.log" 2>&1 &
    pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

grep -h '^soak:' "$logs"/shard-*.log || true
if [ "$status" -ne 0 ]; then
    echo "Soak failed; the shortest reproductions:"
    for log in "$logs"/shard-*.log; do
        if grep -q '^\[  FAILED  \]' "$log"; then
            grep -v -e '^\[' -e '^Note: Google Test' -e '^JUCE v' -e '^soak:' "$log" || true
        fi
    done
    exit 1
fi
echo "Soak passed."
