#!/usr/bin/env bash
# Runs a libFuzzer target for CTest, never writing into the source tree.
#   run_fuzzer.sh replay FUZZER CORPUS_DIR
#       runs every file of the committed corpus once.
#   run_fuzzer.sh fuzz FUZZER CORPUS_DIR SECONDS ARTIFACT_DIR [DICTIONARY]
#       fuzzes for SECONDS from a scratch copy of the corpus; a crashing, leaking or hanging input is
#       saved in ARTIFACT_DIR.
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
        seconds="$4"
        artifacts="$5"
        dictionary=()
        if [ $# -ge 6 ]; then
            dictionary=("-dict=$6")
        fi
        mkdir -p "$scratch/corpus" "$artifacts"
        cp "$corpus"/* "$scratch/corpus/"
        "$fuzzer" "$scratch/corpus" "${dictionary[@]}" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
            -artifact_prefix="$artifacts/" -print_final_stats=1
        ;;
    *)
        echo "Unknown mode $mode"
        exit 2
        ;;
esac
