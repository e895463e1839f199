#!/usr/bin/env bash
# Runs a libFuzzer target for CTest, never writing into the source tree.
#   run_fuzzer.sh replay FUZZER CORPUS_DIR
#       runs every file of the committed corpus once.
#   run_fuzzer.sh fuzz FUZZER CORPUS_DIR SEED RUNS ARTIFACT_DIR [DICTIONARY]
#       fuzzes a scratch copy of the corpus for RUNS inputs from SEED; a crashing, leaking or hanging
#       input is saved in ARTIFACT_DIR. The same commit makes the same inputs on every run: the
#       corpus is not re-read while the run goes on, comparison operands (which can hold addresses)
#       do not feed the mutations, and addresses are not randomised where the system allows it
#       (the sanitizers' caches of checked types, and so the coverage, depend on them).
# Any crash, sanitizer report or leak ends the run with a non-zero status.
set -euo pipefail

mode="$1"
fuzzer="$2"
corpus="$3"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/melvaro-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
# The target's own scratch files and private HOME go here too.
export TMPDIR="$scratch"

case "$mode" in
    replay)
        inputs=("$corpus"/*)
        if [ ! -f "${inputs[0]}" ]; then
            echo "No corpus files in $corpus"
            exit 1
        fi
        "$fuzzer" "${inputs[@]}"
        ;;
    fuzz)
        seed="$4"
        runs="$5"
        artifacts="$6"
        dictionary=()
        if [ $# -ge 7 ]; then
            dictionary=("-dict=$7")
        fi
        fixedAddresses=()
        if setarch "$(uname -m)" -R true 2> /dev/null; then
            fixedAddresses=(setarch "$(uname -m)" -R)
        else
            echo "Addresses stay randomised here (setarch -R is refused): runs may differ slightly."
        fi
        mkdir -p "$scratch/corpus" "$artifacts"
        cp "$corpus"/* "$scratch/corpus/"
        "${fixedAddresses[@]}" "$fuzzer" "$scratch/corpus" "${dictionary[@]}" \
            -seed="$seed" -runs="$runs" -use_cmp=0 -reload=0 -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
            -artifact_prefix="$artifacts/" -print_final_stats=1
        ;;
    *)
        echo "Unknown mode $mode"
        exit 2
        ;;
esac
