#!/usr/bin/env bash
# Open-ended fuzzing, beyond the fixed runs of `make test`: every target in turn, on every core
# (libFuzzer's fork mode), with random seeds, in the fuzz tree (build-fuzz). Nothing stops at a
# finding; what is found stays for a person to turn into a fix and a corpus entry:
#   build-fuzz/fuzz/findings/TARGET/   the inputs that crashed, leaked, hung or ran out of memory
#   build-fuzz/fuzz/explore/TARGET/    the corpus as it grew, kept for the next run (seeded from
#                                      fuzz/corpus/TARGET/)
#   build-fuzz/fuzz/explore/TARGET.log libFuzzer's output
#   MELVARO_FUZZ_SECONDS  seconds per target (default 600)
#   MELVARO_FUZZ_TARGETS  the targets, separated by spaces (default: every target)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

seconds="${MELVARO_FUZZ_SECONDS:-600}"
targets="${MELVARO_FUZZ_TARGETS:-midi_import user_preset state}"

configure build-fuzz "${FUZZ_TREE_ARGS[@]}"
cmake --build build-fuzz --parallel "$JOBS" --target melvaro_fuzzers

dictionary_of() {
    case "$1" in
        midi_import) echo fuzz/midi.dict ;;
        *) echo "fuzz/$1.dict" ;;
    esac
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/melvaro-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

summary=()
found=0
for target in $targets; do
    corpus="build-fuzz/fuzz/explore/$target"
    findings="build-fuzz/fuzz/findings/$target"
    log="build-fuzz/fuzz/explore/$target.log"
    mkdir -p "$corpus" "$findings"
    cp -n fuzz/corpus/"$target"/* "$corpus/"
    before=$(find "$findings" -type f | wc -l)

    echo "Fuzzing $target for $seconds s on $JOBS cores"
    # The targets' private HOMEs and libFuzzer's job files go to the scratch folder.
    TMPDIR="$scratch" build-fuzz/fuzz/melvaro_fuzz_"$target" "$corpus" -dict="$(dictionary_of "$target")" \
        -fork="$JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$findings/" > "$log" 2>&1 || true

    # The last status line: "#EXECUTIONS: cov: ... corp: N exec/s ... time: Ss ...".
    status="$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)"
    executions="$(sed -E 's/^#([0-9]+):.*/\1/' <<< "$status")"
    time="$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<< "$status")"
    corpusSize="$(sed -E 's/.* corp: ([0-9]+) .*/\1/' <<< "$status")"
    new=$(( $(find "$findings" -type f | wc -l) - before ))
    found=$(( found + new ))
    summary+=("$(printf '%-12s %12s executions in %5s s (%s a second), corpus %s, new findings %d' \
        "$target" "${executions:-0}" "${time:-0}" "$(( ${executions:-0} / (${time:-0} > 0 ? ${time:-1} : 1) ))" \
        "${corpusSize:-?}" "$new")")
done

echo
printf '%s\n' "${summary[@]}"
if [ "$found" -gt 0 ]; then
    echo "Fuzzing found $found input(s): see build-fuzz/fuzz/findings/"
    exit 1
fi
echo "Fuzzing found nothing."
